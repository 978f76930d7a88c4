#pragma once
// RaycastFilter: a component that decides, point by point, whether the graphics of its object and of the
// objects below it can be hit there (a cut-out mask, a round button …). Implemented by components
// alongside Component; consulted only while the component is active and enabled.

#include "engine/vector2.h"

namespace Engine {
class Component;
}

namespace Engine::UI {

class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  // `eventCamera` is the camera of the canvas; null for screen-overlay canvases, the only kind here.
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Component* eventCamera) = 0;
};

}  // namespace Engine::UI
