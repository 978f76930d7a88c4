#pragma once
// MyIPointerAdapter: the adaptor of managed classes deriving from the facade's MyIPointer. The shape of
// bridge/hot_adaptor_shape.h with the repeating entries gated by the adaptor's own scene object; each hook
// goes to the managed override or to the native hook (adaptors/event_hook.h). Its wake-up takes the place
// of MyIPointer's, so the base's wake-up warning is never written; each event is still logged by the base
// before its hook.
//
// Its factory is added under "ProjectAdapter.MyIPointerAdapter" by Kavra::Adaptors::RegisterAdaptors.

#include <string_view>

#include "adaptors/event_hook_adapter.h"
#include "adaptors/my_ipointer.h"
#include "bridge/hot_adaptor_shape.h"

namespace ProjectAdapter {

class MyIPointerAdapter {
 public:
  static constexpr const char* kAdaptorName = "ProjectAdapter.MyIPointerAdapter";
  enum class Hook { KOnPointerDown, KOnPointerUp, KOnPointerExit, KOnPointerClick };

  class Adapter final
      : public Kavra::Adaptors::EventHookAdapter<Adapter, Kavra::Core::HotAdaptorComponent<Kavra::Adaptors::MyIPointer>,
                                                 Hook> {
   public:
    Adapter();
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance);

    void KOnPointerDown(Engine::UI::PointerEventData& eventData) override;
    void KOnPointerUp(Engine::UI::PointerEventData& eventData) override;
    void KOnPointerExit(Engine::UI::PointerEventData& eventData) override;
    void KOnPointerClick(Engine::UI::PointerEventData& eventData) override;
    std::string_view TypeName() const override { return kAdaptorName; }
  };
};

}  // namespace ProjectAdapter
