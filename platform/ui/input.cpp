/*
 * Keeps one global pointer state and derives press and release from the frame in which the button
 * last changed.
 */
#include "ui/input.h"

#include <cstdint>

#include "engine/frame_loop.h"

namespace Engine::UI {
namespace {

struct State {
  Vector2 position;
  bool held = false;
  int64_t changedFrame = -1;
};
State g_input;

// Between frames the count is still that of the finished frame: after frame 7, a press is stamped
// 8 and matches during frame 8.
int64_t ThisFrame() {
  const FrameLoop& loop = FrameLoop::Get();
  return loop.InFrame() ? loop.Times().frameCount : loop.Times().frameCount + 1;
}

}  // namespace

Vector2 Input::PointerPosition() { return g_input.position; }
void Input::SetPointerPosition(Vector2 position) { g_input.position = position; }
bool Input::PrimaryButton() { return g_input.held; }

void Input::SetPrimaryButton(bool held) {
  // Repeating the same state must not renew the stamp, or a held button would count as pressed
  // again.
  if (held == g_input.held) return;
  g_input.held = held;
  g_input.changedFrame = ThisFrame();
}

bool Input::PrimaryButtonDown() { return g_input.held && g_input.changedFrame == ThisFrame(); }
bool Input::PrimaryButtonUp() { return !g_input.held && g_input.changedFrame == ThisFrame(); }
void Input::Reset() { g_input = State{}; }

}  // namespace Engine::UI
