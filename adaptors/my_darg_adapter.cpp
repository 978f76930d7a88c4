/*
 * Sends the three drag hooks through EventHookAdapter, which invokes the managed override or else
 * runs the lambda holding the native call.
 */
#include "adaptors/my_darg_adapter.h"

namespace ProjectAdapter {

using Adapter = MyDargAdapter::Adapter;

namespace {
// In the order of Hook, whose values index this table: KOnEndDrag is 2, the third entry.
constexpr Kavra::Adaptors::HookSpec kHooks[] = {{"KOnDrag", 1}, {"KOnBeginDrag", 1}, {"KOnEndDrag", 1}};
}

Adapter::Adapter() : EventHookAdapter("MyDarg", kHooks, Kavra::Core::EntryGate::ManagedObject) {}
// The default constructor runs first, so the hook set exists before BindHot.
Adapter::Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance) : Adapter() { BindHot(domain, instance); }

// Qualified calls: the native base's own hooks, never these overrides again.
void Adapter::KOnDrag(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnDrag, eventData, [&] { MyDarg::KOnDrag(eventData); });
}
void Adapter::KOnBeginDrag(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnBeginDrag, eventData, [&] { MyDarg::KOnBeginDrag(eventData); });
}
void Adapter::KOnEndDrag(Engine::UI::PointerEventData& eventData) {
  Forward(Hook::KOnEndDrag, eventData, [&] { MyDarg::KOnEndDrag(eventData); });
}

}  // namespace ProjectAdapter
