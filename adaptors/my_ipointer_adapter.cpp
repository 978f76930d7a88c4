/*
 * Routes four pointer hooks through Forward, handing it the hook's enumerator, the event and a
 * lambda with the native call to fall back on.
 */
#include "adaptors/my_ipointer_adapter.h"

namespace ProjectAdapter {

using Adapter = MyIPointerAdapter::Adapter;

namespace {
// In the order of the Hook enumerators; the 1 matches the single event argument of each hook.
constexpr Kavra::Adaptors::HookSpec kHooks[] = {
    {"KOnPointerDown", 1}, {"KOnPointerUp", 1}, {"KOnPointerExit", 1}, {"KOnPointerClick", 1}};
}

Adapter::Adapter() : EventHookAdapter("MyIPointer", kHooks, Kavra::Core::EntryGate::HostSceneObject) {}
// Delegates first, so the hook table is in place before BindHot attaches the managed instance.
Adapter::Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adapter() { BindHot(domain, instance); }

// Qualified calls: the native base's own hooks, never these overrides again.
void Adapter::KOnPointerDown(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnPointerDown, eventData, [&] { MyIPointer::KOnPointerDown(eventData); });
}
void Adapter::KOnPointerUp(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnPointerUp, eventData, [&] { MyIPointer::KOnPointerUp(eventData); });
}
void Adapter::KOnPointerExit(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnPointerExit, eventData, [&] { MyIPointer::KOnPointerExit(eventData); });
}
void Adapter::KOnPointerClick(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnPointerClick, eventData, [&] { MyIPointer::KOnPointerClick(eventData); });
}

}  // namespace ProjectAdapter
