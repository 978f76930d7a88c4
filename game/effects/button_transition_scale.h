#pragma once
// ButtonTransition_Scale: a press effect. While the pointer is down on its object the target (its own
// transform by default) shows minSize times the scale it had at start; up or exit shows maxSize times it.

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/transform.h"
#include "engine/vector3.h"
#include "ui/event_handlers.h"

namespace Kavra::Game {

class ButtonTransition_Scale : public Engine::Clonable<ButtonTransition_Scale>,
                               public Engine::UI::PointerDownHandler,
                               public Engine::UI::PointerUpHandler,
                               public Engine::UI::PointerExitHandler,
                               public Engine::UI::PointerClickHandler {
 public:
  ButtonTransition_Scale() { SetPasses(Engine::FramePass::None); }

  Engine::ObjectRef<Engine::Transform> target;  // stored setting
  float minSize = 0.85f;
  float maxSize = 1;

  void OnPointerDown(Engine::UI::PointerEventData&) override { Target().SetLocalScale(_originalSize * minSize); }
  void OnPointerUp(Engine::UI::PointerEventData&) override { Target().SetLocalScale(_originalSize * maxSize); }
  void OnPointerExit(Engine::UI::PointerEventData&) override { Target().SetLocalScale(_originalSize * maxSize); }
  void OnPointerClick(Engine::UI::PointerEventData&) override {}

 protected:
  void OnStart() override { _originalSize = Target().LocalScale(); }

 private:
  Engine::Transform& Target() {
    if (target.Get() == nullptr) target = &GetTransform();
    return *target.Get();
  }
  Engine::Vector3 _originalSize{1, 1, 1};
};

}  // namespace Kavra::Game
