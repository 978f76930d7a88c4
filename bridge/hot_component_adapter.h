#pragma once
// HotComponentAdapter: the adaptor of managed classes deriving from the engine facade's script-component
// base (Engine.ScriptComponent). Its component class Adaptor hosts one managed object on a scene object in
// the shape of hot_adaptor_shape.h; it has no hooks of its own, and its physics-step, per-frame and late
// entries are gated by the adaptor's own scene object.
//
//   HotComponentAdapter::Adaptor   the component; default-constructible (the engine adds it, the bridge binds it)
//     Reset()                      unbound again for re-binding after a clone (see HotAdaptorShape::Reset)
//
// Its factory is added under "HotComponentAdapter" (bridge/bridge_adaptors.h).

#include "bridge/hot_adaptor_shape.h"
#include "engine/component.h"

namespace Kavra::Core {

class HotComponentAdapter {
 public:
  static constexpr const char* kAdaptorName = "HotComponentAdapter";

  class Adaptor final : public Engine::Clonable<Adaptor, HotAdaptorComponent<Engine::Component>> {
   public:
    Adaptor();
    Adaptor(const Adaptor& other) = default;
    // Binds at once (the two-argument form of the bridge).
    Adaptor(Runtime::Domain* domain, Runtime::ObjectRef instance);

    bool awaked() const { return Shape().awaked; }
    bool isAwaking() const { return Shape().isAwaking; }
    void Reset() { Shape().Reset(); }
    std::string_view TypeName() const override { return kAdaptorName; }
  };
};

}  // namespace Kavra::Core
