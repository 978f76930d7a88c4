#pragma once
// EventSystem: turns one pointer's moves, presses and releases into interface events, and keeps the
// selected object. Events come from explicit calls (tests, the player) or from the input module once per
// frame (ui/input_module.h); the state is one set for the whole engine.
//
// A press over an object (the raycast's topmost hit, ui/raycaster.h):
//   deselects the selected object unless the pressed object's select handler is that object; sends
//   "pointer down" up the hierarchy (EventDispatch::ExecuteHierarchy); the object that took it is the
//   pressed object (else the nearest click handler, else the object hit); finds the drag handler and
//   sends it "initialize potential drag".
// A move: pointer exit/enter to the objects left and entered (each object of the two chains up to their
//   common ancestor); while pressed, "begin drag" once the pointer has moved the drag threshold from the
//   press position (at once when a handler turned the threshold off), then "drag" on every move. A drag
//   that leaves the pressed object sends it "pointer up" and cancels the click. With no drag handler up
//   the hierarchy, "begin drag" goes once by name to the object hit, which becomes the dragged object if
//   a component answers.
// A release (after a move to the release point): "pointer up" to the pressed object; "pointer click" to
//   it when it is also the click handler (else the object) under the release point and the click was not
//   cancelled; when dragging, "drop" up the hierarchy under the pointer and "end drag" to the dragged object.
//
// Objects that die during a sequence simply drop out of it. Pointer calls made from inside a handler of a
// pointer event are refused with an error (they would replay a sequence inside itself). Main thread only.

#include "ui/event_data.h"

namespace Engine::UI {

class EventSystem {
 public:
  static constexpr float kDefaultDragThreshold = 10;  // pixels
  static constexpr double kDoubleClickSeconds = 0.3;

  // --- Pointer -----------------------------------------------------------------------------------------
  static void PointerMove(Vector2 position);
  // Ignored while the pointer is already pressed.
  static void PointerDown(Vector2 position, PointerButton button = PointerButton::Left);
  // A release where the pointer is not pressed is a move.
  static void PointerUp(Vector2 position);
  // "scroll" up the hierarchy under the point.
  static void Scroll(Vector2 position, Vector2 delta);
  // One frame of pointer input: the press, move or release that takes the pointer from its last state to
  // this one.
  static void Process(Vector2 position, bool pressed);

  // Conveniences: press and release at one point; press at `from`, `steps` even moves to `to`, release.
  static void Click(Vector2 position);
  static void Drag(Vector2 from, Vector2 to, int steps);

  static const PointerEventData& Pointer();
  static bool IsPointerPressed();
  static float DragThreshold();
  static void SetDragThreshold(float pixels);

  // --- Selection and navigation ------------------------------------------------------------------------
  static SceneObject* Selected();
  // Sends "deselect" to the old and "select" to the new object. A call made while a selection is changing
  // is refused with an error (it would recurse).
  static void SetSelected(SceneObject* object);
  // "submit", "cancel", "move" or "update selected" to the selected object; false when none took it.
  static bool Submit();
  static bool Cancel();
  static bool Move(Vector2 direction);
  static bool UpdateSelected();

  // Forgets the pointer, the selection and the threshold setting.
  static void Reset();
};

}  // namespace Engine::UI
