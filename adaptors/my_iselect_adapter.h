#pragma once
// MyISelectAdapter.MyISelectAdapter: the adaptor of managed classes deriving from the facade's MyISelect. Its component
// class Adapter has only the hook part of an adaptor (adaptors/hook_only_adaptor.h): select and deselect events reach
// the managed KOnSelect / KOnDeselect overrides, or the native hooks, which do nothing; the managed object gets no
// engine messages and no life-cycle calls from it.
//
// Its factory is added under "MyISelectAdapter.MyISelectAdapter" by Kavra::Adaptors::RegisterAdaptors.

#include <string_view>

#include "adaptors/event_hook_adapter.h"
#include "adaptors/hook_only_adaptor.h"
#include "adaptors/my_iselect.h"

namespace MyISelectAdapter {

class MyISelectAdapter {
 public:
  static constexpr const char* kAdaptorName = "MyISelectAdapter.MyISelectAdapter";
  enum class Hook { KOnSelect, KOnDeselect };

  class Adapter final
      : public Kavra::Adaptors::EventHookAdapter<Adapter, Kavra::Adaptors::HookOnlyAdaptor<Kavra::Adaptors::MyISelect>,
                                                 Hook> {
   public:
    Adapter();
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance);

    void KOnSelect(Engine::UI::BaseEventData& eventData) override;
    void KOnDeselect(Engine::UI::BaseEventData& eventData) override;
    std::string_view TypeName() const override { return kAdaptorName; }
  };
};

}  // namespace MyISelectAdapter
