#pragma once
// ForwardEventHook: how an adaptor's interface-event hook reaches the hosted class. When the class overrides
// the hook, the override runs with the event's managed twin (refilled for each event) and a Use() there
// marks the native event used; otherwise `native`, the base's own hook, runs.

#include <cstddef>

#include "adaptors/hook_set.h"
#include "adaptors/managed_event_data.h"
#include "core/hot_adaptor.h"
#include "runtime/method.h"

namespace Kavra::Adaptors {

template <class Data, class Native>
void ForwardEventHook(const HookSet& hooks, std::size_t hook, const Core::IHotAdaptor& host, ManagedEventData& twin,
                      Data& data, Native&& native) {
  const Runtime::Method* override = hooks.OverrideFor(host, hook);
  if (override == nullptr) {
    native();
    return;
  }
  Runtime::ObjectRef managed = twin.Of(*host.HotDomain(), data);
  override->Invoke(host.HotInstance(), {managed});
  twin.ReadBack(data);
}

}  // namespace Kavra::Adaptors
