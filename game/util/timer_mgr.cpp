/*
 * Runs countdown timers against a clock. A start records the clock reading and the target, and
 * each frame's update computes the elapsed time as the current reading less the paused time and
 * the start. Once that passes the target, the completion callback runs, and Finish either begins
 * the next round or ends the timer and, if asked, destroys its scene object. Global timers are
 * also held in a map by name, which creation, removal and Finish keep in step.
 */
#include "game/util/timer_mgr.h"

#include <algorithm>
#include <any>
#include <map>

#include "engine/component_registry.h"
#include "engine/game_time.h"
#include "engine/log.h"
#include "engine/object_ref.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"

namespace Kavra::Game {

namespace {

constexpr const char* EndedNotice = "计时器已经结束计时";

// The global timers by name. Weak references: a timer destroyed by other means reads as none.
std::map<std::string, Engine::ObjectRef<TimerMgr>, std::less<>>& Globals() {
  static std::map<std::string, Engine::ObjectRef<TimerMgr>, std::less<>> globals;
  return globals;
}

}  // namespace

void TimerMgr::Register() { Engine::ComponentRegistry::Get().Register<TimerMgr>("TimerMgr"); }

TimerMgr* TimerMgr::FindGlobal(std::string_view timerName) {
  auto& globals = Globals();
  auto it = globals.find(timerName);
  return it != globals.end() ? it->second.Get() : nullptr;
}

TimerMgr& TimerMgr::GetIGobalnstance(std::string_view timerName) {
  if (TimerMgr* found = FindGlobal(timerName)) return *found;
  Engine::SceneObject& holder = Engine::SceneObject::Create(std::string(timerName));
  Engine::SceneManager::Get().KeepAcrossLoads(holder);
  TimerMgr& timer = holder.AddComponent<TimerMgr>();
  // Overwrites on purpose: the name may still map to a timer that has been destroyed. A plain
  // insert would keep that dead entry, and every later lookup would create another timer.
  Globals().insert_or_assign(std::string(timerName), Engine::ObjectRef<TimerMgr>(timer));
  return timer;
}

TimerMgr& TimerMgr::GetTimerMgr(std::string_view timerName) {
  return Engine::SceneObject::Create(std::string(timerName)).AddComponent<TimerMgr>();
}

void TimerMgr::RemoveTimer(std::string_view timerName) {
  auto& globals = Globals();
  auto it = globals.find(timerName);
  if (it == globals.end()) return;
  Engine::Object::Destroy(it->second.Get());
  globals.erase(it);
}

float TimerMgr::time() const {
  return _isIngoreTimeScale ? Engine::Time::RealTimeSinceStartup() : Engine::Time::GameTime();
}

void TimerMgr::StartTimer(float targetTime, CompleteTimerDel completeTimeHandl, UpdateTimerDel updateTimeHandle,
                          bool isIgnoreTimeScale, bool isRepeate, bool isDestroy, bool runlastCompletAction) {
  if (runlastCompletAction) {
    // Stopped while the earlier completion runs, so the timer does not count as running until the
    // new values below are in place.
    _isTimer = false;
    if (_onCompletTimerHandle) _onCompletTimerHandle();
  }
  ++starts_;
  _timerTarget = targetTime;
  if (completeTimeHandl) _onCompletTimerHandle = std::move(completeTimeHandl);
  if (updateTimeHandle) _onUpdateTimerHandle = std::move(updateTimeHandle);
  _isIngoreTimeScale = isIgnoreTimeScale;
  _isRepeate = isRepeate;
  _isDestroy = isDestroy;
  // time() picks its clock by _isIngoreTimeScale, so the flag must be set before this reading.
  // Otherwise the start could come from one clock and the updates from the other.
  _timerStart = time();
  _offsetTimer = 0;
  _isEnd = false;
  _isTimer = true;
  pausedByApplication_ = false;
}

void TimerMgr::PauseTimer() {
  if (_isEnd) {
    if (_isLog) Engine::Debug::Log(EndedNotice);
    return;
  }
  if (!_isTimer) return;
  _isTimer = false;
  _pauseTimer = time();
}

void TimerMgr::ContinueTimer() {
  if (_isEnd) {
    if (_isLog) Engine::Debug::Log(EndedNotice);
    return;
  }
  if (_isTimer) return;
  _isTimer = true;
  // Started at 100, paused at 103 and continued at 110, the offset grows by 7. At 112 the update
  // then sees 112 - 7 - 100 = 5 seconds elapsed.
  _offsetTimer += time() - _pauseTimer;
}

// Uses the elapsed time of the last update, so the answer does not move between frames. The inner
// max keeps the upper bound from falling below the lower one when the target is negative, as
// std::clamp requires.
float TimerMgr::GetLeftTime() const { return std::clamp(_timerTarget - _now, 0.0f, std::max(_timerTarget, 0.0f)); }

void TimerMgr::ReStartTimer() {
  const float now = time();
  _timerStart = now;
  _offsetTimer = 0;
  // A timer restarted while paused counts only the pause from here on.
  if (!_isTimer && !_isEnd) _pauseTimer = now;
}

void TimerMgr::OnUpdate() {
  if (!_isTimer) return;
  _timerNow = time() - _offsetTimer;
  _now = _timerNow - _timerStart;
  if (_onUpdateTimerHandle) {
    // A zero target counts as full progress, which avoids a division by zero. With a target of 4,
    // 3 seconds give 0.75, and an overshoot to 4.1 is clamped to 1.
    const float progress = _timerTarget != 0 ? _now / _timerTarget : 1.0f;
    _onUpdateTimerHandle(std::clamp(progress, 0.0f, 1.0f));
  }
  // The target must be passed, not just reached: at exactly the target the timer waits for a later
  // update.
  if (!(_now > _timerTarget)) return;
  const unsigned start = starts_;
  try {
    if (_onCompletTimerHandle) _onCompletTimerHandle();
  } catch (...) {
    // A failing callback still ends (or restarts) this run, so it does not fire again every frame.
    if (starts_ == start) Finish();
    throw;
  }
  if (starts_ == start) Finish();  // a callback that started the timer again keeps its new run
}

void TimerMgr::Finish() {
  if (_isRepeate) {
    ReStartTimer();
    return;
  }
  _isTimer = false;
  _isEnd = true;
  if (!_isDestroy) return;
  auto& globals = Globals();
  auto it = globals.find(Owner().Name());
  // A timer from GetTimerMgr may carry the same name as a global one, so the entry goes only if it
  // refers to this timer.
  if (it != globals.end() && it->second.Get() == this) globals.erase(it);
  // Takes the whole scene object with it, unlike RemoveTimer, which destroys the component alone.
  Engine::Object::Destroy(&Owner());
}

void TimerMgr::ApplicationPause(bool paused) {
  if (paused) {
    // Read before PauseTimer, which clears _isTimer.
    const bool wasRunning = _isTimer && !_isEnd;
    PauseTimer();
    // A second pause message finds the timer already stopped. The "or" keeps the flag of the
    // first, so the resume still continues it.
    pausedByApplication_ = pausedByApplication_ || wasRunning;
  } else if (pausedByApplication_) {
    pausedByApplication_ = false;
    ContinueTimer();
  }
}

bool TimerMgr::ReceiveMessage(std::string_view method, Engine::MessageArgs args) {
  if (method != "OnApplicationPause") return Component::ReceiveMessage(method, args);
  // The pointer form of any_cast gives null for another type and does not throw. A malformed
  // message is therefore ignored but still reported as handled.
  const bool* paused = args.size() == 1 ? std::any_cast<bool>(&args[0]) : nullptr;
  if (paused != nullptr) ApplicationPause(*paused);
  return true;
}

}  // namespace Kavra::Game
