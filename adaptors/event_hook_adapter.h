#pragma once
// EventHookAdapter: what the adaptors of the interface extension points share around their host component
// (HotAdaptorComponent or HookOnlyAdaptor over the native base): the hook descriptors of the facade base,
// the managed twin of the event data, and the forwarding of each hook to the managed override or to the
// native hook.
//
//   Overrides(hook)   whether the hosted class overrides the hook (false while unbound)
//   Forward(hook, data, native)   from an override of the native hook; `native` calls the base's own hook

#include <cstddef>
#include <span>
#include <utility>

#include "adaptors/event_hook.h"
#include "adaptors/hook_set.h"
#include "adaptors/managed_event_data.h"
#include "engine/component.h"

namespace Kavra::Adaptors {

template <class Derived, class Host, class HookEnum>
class EventHookAdapter : public Engine::Clonable<Derived, Host> {
 public:
  bool Overrides(HookEnum hook) const { return hooks_.OverrideFor(*this, Index(hook)) != nullptr; }

 protected:
  template <class... HostArgs>
  EventHookAdapter(const char* facadeBase, std::span<const HookSpec> hooks, HostArgs&&... hostArgs)
      : Engine::Clonable<Derived, Host>(std::forward<HostArgs>(hostArgs)...),
        facadeBase_(facadeBase),
        specs_(hooks),
        hooks_(facadeBase, hooks) {}
  // A clone finds its own descriptors once bound.
  EventHookAdapter(const EventHookAdapter& other)
      : Engine::Clonable<Derived, Host>(other),
        facadeBase_(other.facadeBase_),
        specs_(other.specs_),
        hooks_(other.facadeBase_, other.specs_) {}

  template <class Data, class Native>
  void Forward(HookEnum hook, Data& data, Native&& native) {
    ForwardEventHook(hooks_, Index(hook), *this, eventData_, data, std::forward<Native>(native));
  }

 private:
  static constexpr std::size_t Index(HookEnum hook) { return static_cast<std::size_t>(hook); }

  const char* facadeBase_;
  std::span<const HookSpec> specs_;
  HookSet hooks_;
  ManagedEventData eventData_;
};

}  // namespace Kavra::Adaptors
