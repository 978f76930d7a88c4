#pragma once
// The internal calls of the engine facade's members that must see the game's own classes
// (Engine.Internal.Redirected): adding, getting and finding components, messages, delayed calls and clones.
// Their handlers live in the bridge, which installs them; until then each call fails with
// System.InvalidOperationException.

#include <cstdint>
#include <string>

#include "engine/quaternion.h"
#include "engine/vector3.h"
#include "runtime/object_ref.h"

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Facade {

// How the facade numbers the forms of a clone call (Engine.Internal.Redirected's Clone… constants).
struct CloneShape {
  enum Number : int32_t { Unsupported = 0, Source = 1, Parent = 2, ParentFlag = 3, Placed = 4, PlacedParent = 5 };
};

// The arguments of one clone call, as the facade passes them.
struct CloneCall {
  Runtime::ObjectRef original;
  int32_t shape = 0;
  Runtime::ObjectRef parent;  // an Engine.Transform or null
  bool keepWorldValues = false;
  Engine::Vector3 position;
  Engine::Quaternion rotation;
  Runtime::ObjectRef genericType;  // the type argument of a generic form, else null
};

// Handlers throw Engine::Exception for the failures the managed caller sees.
struct RedirectionCalls {
  Runtime::ObjectRef (*addComponent)(uint64_t id, Runtime::ObjectRef type) = nullptr;
  Runtime::ObjectRef (*getComponent)(uint64_t id, Runtime::ObjectRef type) = nullptr;
  Runtime::ObjectRef (*getComponents)(uint64_t id, Runtime::ObjectRef type) = nullptr;
  Runtime::ObjectRef (*getComponentByName)(uint64_t id, const std::string& name) = nullptr;
  void (*sendMessage)(uint64_t id, int32_t spread, const std::string& method, Runtime::ObjectRef value, bool hasValue,
                      int32_t receiver) = nullptr;
  Runtime::ObjectRef (*findComponents)(Runtime::ObjectRef type) = nullptr;
  Runtime::ObjectRef (*findComponent)(Runtime::ObjectRef type) = nullptr;
  Runtime::ObjectRef (*clone)(const CloneCall& call) = nullptr;
  void (*invoke)(Runtime::ObjectRef component, const std::string& method, float delay, float interval,
                 bool repeating) = nullptr;
  // A none method means all of the component's calls.
  void (*cancelInvoke)(Runtime::ObjectRef component, const std::string* method) = nullptr;
  bool (*isInvoking)(Runtime::ObjectRef component, const std::string* method) = nullptr;
};
void SetRedirectionCalls(RedirectionCalls calls);

void RegisterRedirectionIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Facade
