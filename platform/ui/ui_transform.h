#pragma once
// UiTransform: the transform of an interface object, a rectangle placed relative to its parent's.
//
//   size           = parent size × (anchorMax − anchorMin) + sizeDelta
//   rect (local)   = (−pivot × size, size), so the pivot sits at the local origin
//   local position = parent rect min + parent size × (anchorMin + (anchorMax − anchorMin) × pivot)
//                    + anchoredPosition                                          (x and y; z is kept)
//
// The parent rect is that of the parent UiTransform; a parent of another kind (or none) counts as an
// empty rect at its origin, so there anchors have no effect. The local position is the stored truth:
// AnchoredPosition() is worked out from it, so SetLocalPosition works as well. Changing the anchors,
// pivot or size delta keeps the anchored positions of this transform and of the UiTransforms below it (they
// move with their anchors), marks their graphics' vertices dirty and sends them the message
// "OnRectTransformDimensionsChange". Re-parenting does not realign: the local position stays as the move
// left it.
//
// Screen points are in pixels from the bottom-left corner; interface objects live in screen space
// (screen-overlay canvases), so world x and y are screen x and y.

#include <string>

#include "engine/rect.h"
#include "engine/transform.h"
#include "engine/vector2.h"

namespace Engine {
class SceneObject;
}

namespace Engine::UI {

class UiTransform : public Clonable<UiTransform, Transform> {
 public:
  Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 anchor);
  Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 anchor);
  void SetAnchors(Vector2 min, Vector2 max);
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 pivot);
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 sizeDelta);
  Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(Vector2 position);

  // The rectangle in local space (see above).
  Rect GetRect() const;
  // The corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 (&corners)[4]) const;
  // The world point of the rect's centre.
  Vector3 WorldCenter() const;
  // Where the view ray through the screen point meets this rect's plane, in local coordinates; false when
  // the plane is edge-on to the screen.
  bool ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const;
  bool ContainsScreenPoint(Vector2 screenPoint) const;

  // The parent's UiTransform, or null.
  UiTransform* ParentRect() const;

 private:
  Vector2 AnchorReference() const;
  // Runs `change` and puts this transform and the UiTransforms below it back at their anchored positions.
  template <class F>
  void Reshape(F&& change);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
};

// The UiTransform of an object, or null when its transform is of another kind.
UiTransform* UiTransformOf(const SceneObject& object);

// A new active interface object (with a UiTransform) under `parent`, or at the root of the active scene.
SceneObject& CreateUiObject(std::string name, Transform* parent = nullptr);
// The same outside every scene, for templates.
SceneObject& CreateDetachedUiObject(std::string name, Transform* parent = nullptr);

}  // namespace Engine::UI
