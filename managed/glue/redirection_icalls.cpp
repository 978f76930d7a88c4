/*
 * Forwards the engine facade's internal calls for components, messages, delayed calls and clones
 * to handlers in one shared table, g_calls. Each wrapper checks its own handler through Need,
 * adapts optional text to what the handler takes, and passes the rest on unchanged. Scene objects
 * arrive as ids, components and types as managed references.
 */
#include "managed/glue/redirection_icalls.h"

#include <optional>

#include "engine/exception.h"
#include "runtime/icall.h"

namespace Kavra::Facade {

namespace {

RedirectionCalls g_calls;

// Checks one handler at a time, so a partly filled table works for the calls it covers and the
// others throw.
template <class F>
F Need(F handler) {
  if (handler == nullptr)
    throw Engine::Exception::InvalidOperation("The engine's redirected calls are not available in this host.");
  return handler;
}

using Runtime::ObjectRef;
using Text = std::optional<std::string>;

ObjectRef AddComponent(uint64_t id, ObjectRef type) { return Need(g_calls.addComponent)(id, type); }
ObjectRef GetComponent(uint64_t id, ObjectRef type) { return Need(g_calls.getComponent)(id, type); }
ObjectRef GetComponents(uint64_t id, ObjectRef type) { return Need(g_calls.getComponents)(id, type); }
// A null name reaches the handler as an empty string, since it takes a reference and cannot be
// told of null.
ObjectRef GetComponentByName(uint64_t id, Text name) { return Need(g_calls.getComponentByName)(id, name.value_or("")); }
void SendMessage(uint64_t id, int32_t spread, Text method, ObjectRef value, bool hasValue, int32_t receiver) {
  Need(g_calls.sendMessage)(id, spread, method.value_or(""), value, hasValue, receiver);
}
ObjectRef FindComponents(ObjectRef type) { return Need(g_calls.findComponents)(type); }
ObjectRef FindComponent(ObjectRef type) { return Need(g_calls.findComponent)(type); }
ObjectRef Clone(ObjectRef original, int32_t shape, ObjectRef parent, bool keepWorldValues, Engine::Vector3 position,
                Engine::Quaternion rotation, ObjectRef genericType) {
  // The braces fill CloneCall by position, so this order must follow its fields. Fields that a
  // shape does not use are still passed, and shape tells the handler which ones count.
  return Need(g_calls.clone)(CloneCall{original, shape, parent, keepWorldValues, position, rotation, genericType});
}
void Invoke(ObjectRef component, Text method, float delay, float interval, bool repeating) {
  Need(g_calls.invoke)(component, method.value_or(""), delay, interval, repeating);
}
void CancelInvoke(ObjectRef component, Text method) {
  // Null must stay distinct from empty here, because a null method means all calls of the
  // component. The pointer refers to this function's own parameter, so a handler may not keep it
  // after returning.
  Need(g_calls.cancelInvoke)(component, method ? &*method : nullptr);
}
bool IsInvoking(ObjectRef component, Text method) {
  // Null keeps the same meaning as in CancelInvoke: any call of the component.
  return Need(g_calls.isInvoking)(component, method ? &*method : nullptr);
}

}  // namespace

// Replaces the whole table, so handlers left null in calls are removed, not kept from before.
void SetRedirectionCalls(RedirectionCalls calls) { g_calls = calls; }

void RegisterRedirectionIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Engine.Internal.Redirected", {
                                                 Icall<&AddComponent>("AddComponent"),
                                                 Icall<&GetComponent>("GetComponent"),
                                                 Icall<&GetComponents>("GetComponents"),
                                                 Icall<&GetComponentByName>("GetComponentByName"),
                                                 Icall<&SendMessage>("SendMessage"),
                                                 Icall<&FindComponents>("FindComponents"),
                                                 Icall<&FindComponent>("FindComponent"),
                                                 Icall<&Clone>("Clone"),
                                                 Icall<&Invoke>("Invoke"),
                                                 Icall<&CancelInvoke>("CancelInvoke"),
                                                 Icall<&IsInvoking>("IsInvoking"),
                                             });
}

}  // namespace Kavra::Facade
