#pragma once
// The data an interface event carries. The event system keeps one PointerEventData per pointer across
// frames (its object references stay safe when objects die); handlers get it by reference.

#include <vector>

#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "engine/vector2.h"
#include "ui/graphic.h"

namespace Engine::UI {

class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  // A handler marks the event used to tell later handlers it has been dealt with.
  void Use() { used_ = true; }
  bool Used() const { return used_; }
  void Reset() { used_ = false; }
  // The event system's selected object.
  SceneObject* SelectedObject() const;

 private:
  bool used_ = false;
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// What a raycast found at a screen point.
struct RaycastResult {
  ObjectRef<SceneObject> object;
  ObjectRef<Graphic> graphic;
  Vector2 screenPosition;
  int sortingOrder = 0;  // of the graphic's outermost canvas
  int depth = 0;         // order in the hierarchy walk: higher lies on top within one sorting order
  bool IsValid() const { return static_cast<bool>(object); }
};

class PointerEventData : public BaseEventData {
 public:
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  Vector2 position;       // now, in screen pixels
  Vector2 delta;          // since the previous pointer event
  Vector2 pressPosition;  // where the press began
  Vector2 scrollDelta;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  ObjectRef<SceneObject> pointerEnter;     // the object under the pointer
  ObjectRef<SceneObject> pointerPress;     // the object that took the press
  ObjectRef<SceneObject> rawPointerPress;  // the object under the pointer at the press
  ObjectRef<SceneObject> lastPress;
  ObjectRef<SceneObject> pointerDrag;           // the object being dragged
  std::vector<ObjectRef<SceneObject>> hovered;  // the object under the pointer and its ancestors
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  double clickTime = 0;  // unscaled time of the last click

  bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
  bool IsScrolling() const { return scrollDelta.SqrMagnitude() > 0; }
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
 public:
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

}  // namespace Engine::UI
