// Compiled with floating-point contraction off: step counts come from one single-precision divide.

#include "game/battle/frame_action_base.h"

#include <cmath>
#include <limits>

#include "engine/exception.h"
#include "game/battle/frame_action_manager.h"

namespace HotUpdateScripts::Scripts::NewFight::TweenAction {

using Manager::FrameActionManager;

// Rounds up, so an action never gets fewer steps than its time asks for: 0.6 s at a step of 0.25 s
// is 2.4, hence 3.
int FrameActionBase::FrameCount(float time) {
  const float step = FrameActionManager::GetOneFrameTime();
  const float steps = std::ceil(time / step);
  // Beyond these the runtime's float-to-int conversion has no defined value.
  if (!(steps >= -2147483648.0f && steps < 2147483648.0f))
    throw Engine::Exception("System.ArgumentOutOfRangeException",
                            "The time must be a finite number of seconds that fits the step count.");
  return static_cast<int>(steps);
}

// A time that FrameCount rejects throws in the initialiser list, before a handle is drawn.
FrameActionBase::FrameActionBase(float time, Action callBack, bool canPause, int frameSpace)
    : CanPause(canPause), FrameNum(FrameCount(time)), CallBack(std::move(callBack)), FrameSpace(frameSpace) {
  Handle = FrameActionManager::Instance().GetUnique();
}

void FrameActionBase::OnFrameMove(bool isPause) {
  if ((CanPause && isPause) || PauseState) return;
  ++CurFrameNum;
  Execute();
}

void FrameActionBase::Execute() {
  const int n = CurFrameNum, N = FrameNum;
  if (n < N) {
    // With FrameSpace 3 and FrameNum 10, Update runs on steps 3, 6 and 9. A FrameSpace of 0 turns
    // Update off and must be tested before the modulo.
    if (FrameSpace == 1 || (n != 0 && FrameSpace != 0 && n % FrameSpace == 0)) Update();
  } else if (n == N) {
    EndUpdate();
  } else if (n == N + 1) {
    bool repeat;
    if (RepeatNum == -1) {
      repeat = true;
    } else {
      // RepeatNum 3 plays three periods: 3 to 2 and 2 to 1 repeat, 1 to 0 finishes. A value of 0
      // repeats and becomes -1, so it then runs without end. The minimum is not decremented, as
      // that would overflow.
      const int before = RepeatNum;
      if (before != std::numeric_limits<int>::min()) RepeatNum = before - 1;
      repeat = before == 0 || RepeatNum >= 1;
    }
    if (repeat) {
      // Reset before the callback, so that whatever the callback does to CurFrameNum stands.
      CurFrameNum = 0;
      if (CallBack) CallBack();
    } else {
      Finish();
      // Removal comes before the callback, so inside it CheckHandle already reports this running
      // action as gone.
      FrameActionManager::Instance().RemoveActionByHandle(Handle);
      if (CallBack) CallBack();
    }
  }
}

void FrameActionBase::Pause() {
  if (CanPause) PauseState = true;
}

void FrameActionBase::Resume() { PauseState = false; }

}  // namespace HotUpdateScripts::Scripts::NewFight::TweenAction
