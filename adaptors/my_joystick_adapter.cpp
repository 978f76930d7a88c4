/*
 * Routes three drag hooks through Forward, with the native hook wrapped in a lambda as the
 * fallback.
 */
#include "adaptors/my_joystick_adapter.h"

namespace ProjectAdapter {

using Adapter = MyJoystickAdapter::Adapter;

namespace {
// Listed in the order of the Hook enumerators, so keep the two in step; 1 is the parameter count.
constexpr Kavra::Adaptors::HookSpec kHooks[] = {{"KOnBeginDrag", 1}, {"KOnDrag", 1}, {"KOnEndDrag", 1}};
}

// The binding constructor below delegates to this one, so both start from the same table and gate.
Adapter::Adapter() : EventHookAdapter("MyJoystick", kHooks, Kavra::Core::EntryGate::HostSceneObject) {}
Adapter::Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adapter() { BindHot(domain, instance); }

// Qualified calls: the native base's own hooks, never these overrides again.
void Adapter::KOnBeginDrag(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnBeginDrag, eventData, [&] { MyJoystick::KOnBeginDrag(eventData); });
}
void Adapter::KOnDrag(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnDrag, eventData, [&] { MyJoystick::KOnDrag(eventData); });
}
void Adapter::KOnEndDrag(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnEndDrag, eventData, [&] { MyJoystick::KOnEndDrag(eventData); });
}

}  // namespace ProjectAdapter
