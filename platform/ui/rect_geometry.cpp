/*
 * Maps screen points into the world and into the local space of interface rects, with or without a
 * camera. ScreenToWorldPoint gives the start of a view ray, ScreenPointToLocal follows that ray to
 * the rect's plane, and ContainsScreenPoint tests the resulting point against the rect.
 * RelativeBounds works apart from these: it walks a subtree with Grow and boxes the corners in
 * another transform's space.
 */
#include "ui/rect_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "ui/screen.h"
#include "ui/ui_transform.h"

namespace Engine::UI {

namespace {

// box and any are shared by the whole recursion. A plain Transform adds no corners, but its
// children are still visited; an inactive child is skipped with everything below it. The starting
// transform's own active state is not checked.
void Grow(const Transform& root, const Transform& at, Bounds& box, bool& any) {
  if (const auto* rect = dynamic_cast<const UiTransform*>(&at)) {
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    for (const Vector3& corner : corners) {
      const Vector3 p = root.InverseTransformPoint(corner);
      box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
      box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    any = true;
  }
  for (size_t i = 0; i < at.ChildCount(); ++i) {
    const Transform& child = at.GetChild(i);
    if (child.Owner().ActiveInHierarchy()) Grow(root, child, box, any);
  }
}

}  // namespace

Vector3 ScreenToWorldPoint(const Camera* camera, Vector2 screenPoint) {
  if (camera == nullptr) return {screenPoint.x, screenPoint.y, 0};
  if (!camera->orthographic) {
    static bool logged = false;
    if (!logged)
      Debug::LogError("Screen points are mapped through perspective cameras as through orthographic ones.", camera);
    logged = true;
  }
  const float height = static_cast<float>(Screen::Height()), width = static_cast<float>(Screen::Width());
  // With an orthographicSize of 5 and a 1920 by 1080 screen, 10 units span 1080 pixels, so the
  // point (960, 1080) lies 5 units from the camera's position along its up axis.
  const float unitsPerPixel = 2 * camera->orthographicSize / height;
  const Transform& t = camera->GetTransform();
  const Quaternion r = t.Rotation();
  return t.Position() + r * Vector3::Right() * ((screenPoint.x - width / 2) * unitsPerPixel) +
         r * Vector3::Up() * ((screenPoint.y - height / 2) * unitsPerPixel);
}

bool ScreenPointToLocal(const UiTransform& rect, Vector2 screenPoint, const Camera* camera, Vector2& local) {
  if (camera == nullptr) return rect.ScreenPointToLocal(screenPoint, local);
  const Vector3 origin = ScreenToWorldPoint(camera, screenPoint);
  const Vector3 direction = camera->GetTransform().Rotation() * Vector3::Forward();
  const Vector3 normal = rect.Rotation() * Vector3::Back();
  const float facing = Vector3::Dot(direction, normal);
  // A view almost parallel to the rect's plane has no usable crossing point, and the division
  // below would give a huge or infinite t. local is left as it was.
  if (std::fabs(facing) < 1e-6f) return false;
  // Distance along the ray to the plane: for a rect facing the camera 10 units ahead, the dot
  // product is -10 and facing is -1, so t is 10.
  const float t = Vector3::Dot(rect.Position() - origin, normal) / facing;
  const Vector3 p = rect.InverseTransformPoint(origin + direction * t);
  local = {p.x, p.y};
  return true;
}

bool ContainsScreenPoint(const UiTransform& rect, Vector2 screenPoint, const Camera* camera) {
  Vector2 local;
  return ScreenPointToLocal(rect, screenPoint, camera, local) && rect.GetRect().Contains(local);
}

const Camera* AsCamera(const Component* eventCamera) { return dynamic_cast<const Camera*>(eventCamera); }

Bounds RelativeBounds(const Transform& root, const UiTransform& child) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first corner replaces both ends.
  Bounds box{{inf, inf, inf}, {-inf, -inf, -inf}};
  bool any = false;
  Grow(root, child, box, any);
  return any ? box : Bounds{};
}

}  // namespace Engine::UI
