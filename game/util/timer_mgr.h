#pragma once
// TimerMgr: a countdown component with a per-frame progress callback and a completion callback, on game time
// or real time, optionally repeating, pausable and removing itself when done. Global timers are recorded by
// name on their own scene objects, which survive scene loads.
//
// The timer pauses with the application and continues when the application resumes (only the timers that
// the application pause itself paused). Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/component.h"

namespace Kavra::Game {

class TimerMgr final : public Engine::Component {
 public:
  using CompleteTimerDel = std::function<void()>;
  using UpdateTimerDel = std::function<void(float progress)>;

  // Registers the component type "TimerMgr" (scene files, the managed face).
  static void Register();

  // The global timer of that name, created (on a scene object of that name kept across loads) when none is
  // recorded.
  static TimerMgr& GetIGobalnstance(std::string_view timerName);
  // A new timer on a new scene object of that name; not recorded, not kept across loads.
  static TimerMgr& GetTimerMgr(std::string_view timerName = "TimerItem");
  // Destroys a recorded timer's component (its scene object stays) and forgets the name.
  static void RemoveTimer(std::string_view timerName);
  // The recorded timer of that name; null when there is none.
  static TimerMgr* FindGlobal(std::string_view timerName);

  // None for a callback keeps the one stored by an earlier start.
  void StartTimer(float targetTime, CompleteTimerDel completeTimeHandl, UpdateTimerDel updateTimeHandle = {},
                  bool isIgnoreTimeScale = true, bool isRepeate = false, bool isDestroy = false,
                  bool runlastCompletAction = false);
  void PauseTimer();
  void ContinueTimer();
  void ChangeTargetTime(float time) { _timerTarget += time; }
  // Time left to run, clamped to 0 … target.
  float GetLeftTime() const;
  void ReStartTimer();
  // Real seconds since start-up when the timer ignores the time scale, else scaled game time.
  float time() const;

  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override;

  bool _isLog = true;
  float _timerTarget = 0;
  float _timerStart = 0;
  float _timerNow = 0;
  float _offsetTimer = 0;
  bool _isTimer = false;
  bool _isDestroy = false;
  bool _isEnd = false;
  bool _isRepeate = false;
  bool _isIngoreTimeScale = false;
  float _pauseTimer = 0;
  float _now = 0;

 protected:
  void OnUpdate() override;

 private:
  void Finish();
  void ApplicationPause(bool paused);

  CompleteTimerDel _onCompletTimerHandle;
  UpdateTimerDel _onUpdateTimerHandle;
  unsigned starts_ = 0;  // counts starts, so a completion callback that starts again is not ended
  bool pausedByApplication_ = false;
};

}  // namespace Kavra::Game
