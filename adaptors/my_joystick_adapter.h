#pragma once
// MyJoystickAdapter: the adaptor of managed classes deriving from the facade's MyJoystick. The shape of
// bridge/hot_adaptor_shape.h with the repeating entries gated by the adaptor's own scene object; each hook
// goes to the managed override or to the native hook (adaptors/event_hook.h).
//
// Its factory is added under "ProjectAdapter.MyJoystickAdapter" by Kavra::Adaptors::RegisterAdaptors.

#include <string_view>

#include "adaptors/event_hook_adapter.h"
#include "adaptors/my_joystick.h"
#include "bridge/hot_adaptor_shape.h"

namespace ProjectAdapter {

class MyJoystickAdapter {
 public:
  static constexpr const char* kAdaptorName = "ProjectAdapter.MyJoystickAdapter";
  enum class Hook { KOnBeginDrag, KOnDrag, KOnEndDrag };

  class Adapter final
      : public Kavra::Adaptors::EventHookAdapter<Adapter, Kavra::Core::HotAdaptorComponent<Kavra::Adaptors::MyJoystick>,
                                                 Hook> {
   public:
    Adapter();
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance);

    void KOnBeginDrag(Engine::UI::PointerEventData& eventData) override;
    void KOnDrag(Engine::UI::PointerEventData& eventData) override;
    void KOnEndDrag(Engine::UI::PointerEventData& eventData) override;
    std::string_view TypeName() const override { return kAdaptorName; }
  };
};

}  // namespace ProjectAdapter
