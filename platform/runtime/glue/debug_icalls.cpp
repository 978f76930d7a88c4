// Engine.Debug: the managed log front, bound to Engine::Debug.

#include <optional>
#include <string>

#include "engine/log.h"
#include "runtime/glue/engine_icalls.h"
#include "runtime/icall.h"
#include "runtime/log_redirect.h"
#include "runtime/managed_exception.h"

namespace Runtime {

namespace {

// The facade method behind each level whose text the domain's log redirection may extend.
std::string_view RedirectableMethod(Engine::LogType type) {
  // Assert, Exception and undefined numbers take the default branch; the empty view tells LogText
  // to leave the text as it came.
  switch (type) {
    case Engine::LogType::Log: return "Engine.Debug::Log";
    case Engine::LogType::Warning: return "Engine.Debug::LogWarning";
    case Engine::LogType::Error: return "Engine.Debug::LogError";
    default: return {};
  }
}

// A null text is kept apart from an empty one: without a suffix it reaches the engine as a default
// LogArg. Once a suffix exists, null counts as "", so null plus " (x)" logs " (x)".
void LogText(int32_t type, std::optional<std::string> text) {
  std::string_view method = RedirectableMethod(static_cast<Engine::LogType>(type));
  if (!method.empty())
    if (std::optional<std::string> suffix = ManagedLogSuffix(method)) text = text.value_or("") + *suffix;
  Engine::LogArg message = text ? Engine::LogArg(std::move(*text)) : Engine::LogArg();
  switch (static_cast<Engine::LogType>(type)) {
    case Engine::LogType::Log: Engine::Debug::Log(message); return;
    case Engine::LogType::Warning: Engine::Debug::LogWarning(message); return;
    case Engine::LogType::Error: Engine::Debug::LogError(message); return;
    case Engine::LogType::Assert: Engine::Debug::LogAssertion(message); return;
    // An exception is logged from its object through LogExceptionObject, so as a text level it is
    // refused with the same error as an unknown number such as 99.
    case Engine::LogType::Exception: break;
  }
  throw Engine::Exception::Argument("Unknown log type " + std::to_string(type) + ".");
}

// Rejects a null reference before FromObject, so the conversion works on a real managed object and
// the caller gets a NullReference error that names the method.
void LogExceptionObject(ObjectRef exception) {
  if (!exception) throw Engine::Exception::NullReference("Debug.LogException was given no exception.");
  Engine::Debug::LogException(ManagedException::FromObject(exception));
}

}  // namespace

void RegisterDebugIcalls(IcallRegistry& registry) {
  registry.Add("Engine.Debug", {
                                   Icall<&LogText>("LogText"),
                                   Icall<&LogExceptionObject>("LogExceptionObject"),
                               });
}

}  // namespace Runtime
