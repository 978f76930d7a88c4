#pragma once
// MyDargAdapter: the adaptor of managed classes deriving from the facade's MyDarg. Its component class
// Adapter derives from the native MyDarg and hosts one managed object in the shape of
// bridge/hot_adaptor_shape.h (engine messages, life-cycle through the dispatcher, with the repeating entries
// gated by the managed object's own scene object). The drag hooks go to the managed override when the hosted
// class overrides them, else to the native hook; an override calling its base hook reaches the facade's,
// never this adaptor again. The managed hooks get one Engine.UI.PointerEventData per adaptor, refilled
// for each event.
//
// Its factory is added under "ProjectAdapter.MyDargAdapter" by Kavra::Adaptors::RegisterAdaptors.

#include <array>
#include <memory>
#include <string_view>

#include "adaptors/managed_event_data.h"
#include "adaptors/my_darg.h"
#include "bridge/hot_adaptor_shape.h"

namespace Runtime {
class HookDescriptor;
}

namespace ProjectAdapter {

class MyDargAdapter {
 public:
  static constexpr const char* kAdaptorName = "ProjectAdapter.MyDargAdapter";
  enum class Hook { KOnDrag, KOnBeginDrag, KOnEndDrag };

  class Adapter final : public Engine::Clonable<Adapter, Kavra::Core::HotAdaptorComponent<Kavra::Adaptors::MyDarg>> {
   public:
    Adapter();
    Adapter(const Adapter& other);
    Adapter(Runtime::Domain* domain, Runtime::ObjectRef instance);
    ~Adapter() override;

    void KOnDrag(Engine::UI::PointerEventData& eventData) override;
    void KOnBeginDrag(Engine::UI::PointerEventData& eventData) override;
    void KOnEndDrag(Engine::UI::PointerEventData& eventData) override;

    // Whether the hosted class overrides the hook (false while unbound: the native hook runs).
    bool Overrides(Hook hook) const;
    std::string_view TypeName() const override { return kAdaptorName; }

   private:
    void Forward(Hook hook, Engine::UI::PointerEventData& eventData);
    const Runtime::HookDescriptor* Descriptor(Hook hook) const;

    // The hook descriptors of the bound domain, made on first use.
    mutable std::array<std::unique_ptr<Runtime::HookDescriptor>, 3> hooks_;
    mutable const Runtime::Domain* hooksDomain_ = nullptr;
    Kavra::Adaptors::ManagedEventData eventData_;
  };
};

}  // namespace ProjectAdapter
