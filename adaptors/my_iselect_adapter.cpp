/*
 * Routes select and deselect hooks through Forward, each with a lambda that makes the native call.
 */
#include "adaptors/my_iselect_adapter.h"

namespace MyISelectAdapter {

using Adapter = MyISelectAdapter::Adapter;

namespace {
constexpr Kavra::Adaptors::HookSpec kHooks[] = {{"KOnSelect", 1}, {"KOnDeselect", 1}};
}

// No entry gate is passed, unlike in the pointer and joystick adaptors, because this base has only
// the hook part.
Adapter::Adapter() : EventHookAdapter("MyISelect", kHooks) {}
Adapter::Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adapter() { BindHot(domain, instance); }

// Qualified calls: the native base's own hooks, never these overrides again.
void Adapter::KOnSelect(Engine::UI::BaseEventData& eventData) {
  Forward(Hook::KOnSelect, eventData, [&] { MyISelect::KOnSelect(eventData); });
}
void Adapter::KOnDeselect(Engine::UI::BaseEventData& eventData) {
  Forward(Hook::KOnDeselect, eventData, [&] { MyISelect::KOnDeselect(eventData); });
}

}  // namespace MyISelectAdapter
