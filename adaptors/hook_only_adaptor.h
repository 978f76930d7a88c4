#pragma once
// HookOnlyAdaptor<Base>: an adaptor component that hosts one managed object for its hooks alone. Unlike
// HotAdaptorComponent it forwards no engine message and has no wake-up: the managed object gets no
// life-cycle calls from it, and Base's own engine callbacks run as they are. The object is kept until the
// component is destroyed with its scene object.

#include <optional>
#include <string>

#include "bridge/hot_adaptor_shape.h"
#include "core/hot_adaptor.h"

namespace Kavra::Adaptors {

template <class Base>
class HookOnlyAdaptor : public Base, public Core::IHotAdaptor {
 public:
  Runtime::ObjectRef HotInstance() const override { return shape_.Instance(); }
  const Runtime::Domain* HotDomain() const override { return shape_.Domain(); }
  void BindHot(Runtime::Domain* domain, Runtime::ObjectRef instance) override { shape_.Bind(*this, domain, instance); }
  void WakeUp() override {}

  std::string ToString() const override {
    std::optional<std::string> text = shape_.ToString();
    return text ? *std::move(text) : Base::ToString();
  }

 protected:
  HookOnlyAdaptor() : shape_(Core::EntryGate::HostSceneObject) {}
  HookOnlyAdaptor(const HookOnlyAdaptor& other) : Base(other), IHotAdaptor(), shape_(other.shape_) {}

 private:
  // Used only for binding and the text form.
  Core::HotAdaptorShape shape_;
};

}  // namespace Kavra::Adaptors
