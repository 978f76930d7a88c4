#include "ui/rect_geometry.h"

#include <algorithm>
#include <limits>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "ui/ui_transform.h"

namespace Engine::UI {

namespace {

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

Bounds RelativeBounds(const Transform& root, const UiTransform& child) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Bounds box{{inf, inf, inf}, {-inf, -inf, -inf}};
  bool any = false;
  Grow(root, child, box, any);
  return any ? box : Bounds{};
}

}  // namespace Engine::UI
