#pragma once
// The native handlers of the engine facade's calls that must see the game's own classes, and of the log
// calls of game code. The registration step Kavra.Core.RegisterMethodRedirection records per domain which
// handlers the domain gets (domain_registration.h); a call whose handler the calling domain did not get
// keeps the engine's own behaviour, which knows only native classes. The handlers are the internal calls of
// Engine.Internal.Redirected, one table part per file below, registered with the bridge's tables.
//
//   component_redirections.h   add, get, get-all and find components
//   message_redirections.h     send, send up and send down by method name
//   invoke_redirections.h      delayed and repeating calls of a component's own methods
//   clone_redirections.h       clones whose managed components come out as woken copies
//
// Log redirections: in a domain that got them, the facade's log calls append to game code's message two
// line feeds, the runtime's stack-trace header and the caller's managed stack (file and line when the
// symbols were loaded); Highlight, Warning and Error use the "[HOT]" / "[热]" markup of game code.
//
// @warning Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/domain_registration.h"

namespace Engine {
class Object;
}
namespace Runtime {
class Class;
class Domain;
class IcallRegistry;
}  // namespace Runtime

namespace Kavra::Core::MethodRedirection {

// The facade class whose internal calls the handlers are.
inline constexpr const char* FaceClass = "Engine.Internal.Redirected";

// Every handler's entry in the facade class's table.
void RegisterIcalls(Runtime::IcallRegistry& registry);

// Hooks the runtime's log calls up to the log redirections. Idempotent; the registration steps call it.
void Install();

// The domain of the calling managed code; throws Engine::Exception (System.InvalidOperationException) when
// there is none.
Runtime::Domain& CallingDomain();
bool Redirects(const Runtime::Domain& domain, Redirect handler);
// The engine object of a packed id; null when it is gone.
Engine::Object* Resolve(uint64_t id);
// A game class that lives on a scene object through an adaptor.
bool IsHosted(const Runtime::Class& type);
// Separator and the caller's managed stack.
std::string StackSuffix(const Runtime::Domain& domain);
// The caller's managed stack without the facades' and the core library's frames, as the managed trace
// writes it, and the same read natively (none where only the managed trace gives its text).
std::string ManagedCallerStack(const Runtime::Domain& domain);
std::optional<std::string> NativeCallerStack(const Runtime::Domain& domain);

}  // namespace Kavra::Core::MethodRedirection
