#pragma once
// MyDargAdapter: the adaptor of managed classes deriving from the facade's MyDarg. Its component class
// Adapter derives from the native MyDarg and hosts one managed object in the shape of
// bridge/hot_adaptor_shape.h (engine messages, life-cycle through the dispatcher, with the repeating entries
// gated by the managed object's own scene object). The drag hooks go to the managed override when the hosted
// class overrides them, else to the native hook (adaptors/event_hook.h); an override calling its base hook
// reaches the facade's, never this adaptor again.
//
// Its factory is added under "ProjectAdapter.MyDargAdapter" by Kavra::Adaptors::RegisterAdaptors.

#include <string_view>

#include "adaptors/event_hook_adapter.h"
#include "adaptors/my_darg.h"
#include "bridge/hot_adaptor_shape.h"

namespace ProjectAdapter {

class MyDargAdapter {
 public:
  static constexpr const char* kAdaptorName = "ProjectAdapter.MyDargAdapter";
  enum class Hook { KOnDrag, KOnBeginDrag, KOnEndDrag };

  class Adapter final
      : public Kavra::Adaptors::EventHookAdapter<Adapter, Kavra::Core::HotAdaptorComponent<Kavra::Adaptors::MyDarg>,
                                                 Hook> {
   public:
    Adapter();
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance);

    void KOnDrag(Engine::UI::PointerEventData& eventData) override;
    void KOnBeginDrag(Engine::UI::PointerEventData& eventData) override;
    void KOnEndDrag(Engine::UI::PointerEventData& eventData) override;
    std::string_view TypeName() const override { return kAdaptorName; }
  };
};

}  // namespace ProjectAdapter
