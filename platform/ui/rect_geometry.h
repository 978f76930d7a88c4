#pragma once
// Geometry of interface rects beyond a single UiTransform.
//
//   RelativeBounds(root, child)   the box around the world corners of `child` and of the active UiTransforms
//                                 below it, in the local space of `root`
//   ScreenToWorldPoint(camera, sp)   where a screen point lies in the world, in the camera's plane: without a
//                                 camera (screen-overlay canvases) (x, y, 0); through an orthographic camera
//                                 the screen's height spans twice its size around its position. A perspective
//                                 camera is taken as orthographic, with one logged error.
//   ScreenPointToLocal / ContainsScreenPoint(rect, sp, camera)   as UiTransform's, seen through `camera`
//                                 (its view looks along its forward axis); none is the overlay case

#include "engine/vector2.h"
#include "engine/vector3.h"

namespace Engine {
class Camera;
class Component;
class Transform;
}  // namespace Engine

namespace Engine::UI {

class UiTransform;

struct Bounds {
  Vector3 min;
  Vector3 max;
  Vector3 Center() const { return (min + max) * 0.5f; }
  Vector3 Size() const { return max - min; }
};

Bounds RelativeBounds(const Transform& root, const UiTransform& child);

Vector3 ScreenToWorldPoint(const Camera* camera, Vector2 screenPoint);
bool ScreenPointToLocal(const UiTransform& rect, Vector2 screenPoint, const Camera* camera, Vector2& local);
bool ContainsScreenPoint(const UiTransform& rect, Vector2 screenPoint, const Camera* camera);
// The event camera a raycast filter is handed, as a camera (null when none, or not a camera).
const Camera* AsCamera(const Component* eventCamera);

}  // namespace Engine::UI
