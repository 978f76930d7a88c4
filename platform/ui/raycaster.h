#pragma once
// The raycast of the event system: which graphics lie under a screen point.
//
// Every graphic of the loaded scenes that passes its hit test (Graphic::HitTest: active, a raycast target,
// containing the point, accepted by the raycast filters) is a hit. Hits are ordered topmost first: a
// higher sorting order of the outermost canvas first, then later in the hierarchy (pre-order, scenes in
// load order, later siblings and children drawn over earlier ones) first.

#include <vector>

#include "ui/event_data.h"

namespace Engine::UI {

class Raycaster {
 public:
  static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
  // The topmost hit; an invalid result when nothing is hit.
  static RaycastResult Raycast(Vector2 screenPoint);
};

}  // namespace Engine::UI
