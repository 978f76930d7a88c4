#pragma once
// MyGuideOutMask: the guide-mask extension point, a maskable graphic that is also a raycast filter. Its
// raycast-location test asks the hook KIsRaycastLocationValid, which refuses every point here: a plain
// guide mask is never hit, and pointer events pass through it to whatever lies behind.

#include "engine/vector2.h"
#include "ui/maskable_graphic.h"
#include "ui/raycast_filter.h"

namespace Kavra::Adaptors {

class MyGuideOutMask : public Engine::UI::MaskableGraphic, public Engine::UI::RaycastFilter {
 public:
  MyGuideOutMask() = default;

  bool IsRaycastLocationValid(Engine::Vector2 sp, const Engine::Component* eventCamera) override {
    return KIsRaycastLocationValid(sp, eventCamera);
  }
  virtual bool KIsRaycastLocationValid(Engine::Vector2, const Engine::Component*) { return false; }

 protected:
  MyGuideOutMask(const MyGuideOutMask&) = default;
};

}  // namespace Kavra::Adaptors
