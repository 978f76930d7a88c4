#pragma once
// Geometry of interface rects beyond a single UiTransform.
//
//   RelativeBounds(root, child)   the box around the world corners of `child` and of the active UiTransforms
//                                 below it, in the local space of `root`

#include "engine/vector3.h"

namespace Engine {
class Transform;
}

namespace Engine::UI {

class UiTransform;

struct Bounds {
  Vector3 min;
  Vector3 max;
  Vector3 Center() const { return (min + max) * 0.5f; }
  Vector3 Size() const { return max - min; }
};

Bounds RelativeBounds(const Transform& root, const UiTransform& child);

}  // namespace Engine::UI
