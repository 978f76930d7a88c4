#pragma once
// The input stand-in: one pointer with a primary button. Tests and the player set it; the input module
// (ui/input_module.h) hands it to the event system once per frame.
//
// "This frame" is the frame running now, or, between frames, the next one: a press set before a step
// counts as down during that step.

#include "engine/vector2.h"

namespace Engine::UI {

class Input {
 public:
  static Vector2 PointerPosition();
  static void SetPointerPosition(Vector2 position);
  // Held now.
  static bool PrimaryButton();
  static void SetPrimaryButton(bool held);
  // Pressed, or released, this frame.
  static bool PrimaryButtonDown();
  static bool PrimaryButtonUp();
  static void Reset();
};

}  // namespace Engine::UI
