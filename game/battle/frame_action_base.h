#pragma once
// One scheduled battle action, advanced by exactly one step per FrameActionManager::OnFrameMove.
//
// A period lasts FrameNum + 1 steps: Update on steps 1 to FrameNum − 1 (every FrameSpace-th one), EndUpdate
// on step FrameNum, and on step FrameNum + 1 the period ends: the action repeats (RepeatNum) or finishes,
// then CallBack runs. Durations become step counts when the action is made: the ceiling of the time over
// the engine's fixed step, divided in single precision.

#include <functional>

namespace HotUpdateScripts::Scripts::NewFight::TweenAction {

class FrameActionBase {
 public:
  using Action = std::function<void()>;

  virtual ~FrameActionBase() = default;
  FrameActionBase(const FrameActionBase&) = delete;
  FrameActionBase& operator=(const FrameActionBase&) = delete;

  // One step: nothing while paused (the manager's pause counts only with CanPause).
  virtual void OnFrameMove(bool isPause);
  virtual void Execute();
  // Sets the own pause, only with CanPause.
  virtual void Pause();
  // Clears the own pause whatever CanPause says.
  virtual void Resume();
  // Restarts the current period; RepeatNum is kept.
  virtual void Reset() { CurFrameNum = 0; }
  virtual void Update() = 0;
  virtual void EndUpdate() = 0;
  virtual void Finish() {}
  // False once the action can no longer run (its game code is gone); the manager then drops it.
  virtual bool IsLive() const { return !LiveWhile || LiveWhile(); }

  // The step count of `time` seconds at the fixed step. Throws Engine::Exception
  // (System.ArgumentOutOfRangeException) for a time that is not a number or gives more steps than an int holds.
  static int FrameCount(float time);

  bool CanPause = true;
  int FrameNum = 0;
  int CurFrameNum = 0;
  bool PauseState = false;
  int Handle = -1;
  Action CallBack;
  int RepeatNum = 1;
  int FrameSpace = 1;
  // When set, the action lives only while this holds (callbacks into a domain that may unload).
  std::function<bool()> LiveWhile;

 protected:
  // Draws the handle from the manager; nothing is scheduled.
  FrameActionBase(float time, Action callBack, bool canPause, int frameSpace);
};

}  // namespace HotUpdateScripts::Scripts::NewFight::TweenAction
