#pragma once
// The frame loop: one deterministic Step(dt) per frame.
//
// A frame, in order:
//   1. finished web requests report (engine/web_request.h); asynchronous scene loads and bundle requests
//      advance
//   2. OnStart of components enabled before this frame began
//   3. physics steps: the scaled delta is added to an accumulator and each whole fixed step (default 0.02 s)
//      runs OnFixedStep, then routines waiting for a physics step; the rest carries to the next frame
//   4. invokes that are due
//   5. OnUpdate
//   6. routines (next frame, game-time, real-time and condition waits)
//   7. OnLateUpdate
//   8. routines waiting for the end of the frame
//   9. deferred destruction (Object::Destroy) that is due; memory of destroyed objects is released
// Time (engine/game_time.h) reads the values this loop keeps.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/clock.h"
#include "engine/invoke_scheduler.h"
#include "engine/object_id.h"
#include "engine/pass_list.h"
#include "engine/routine_scheduler.h"

namespace Engine {

class Component;
class Object;

// The loop's time values; see Time for their meaning.
struct FrameTimes {
  double time = 0;  // scaled game time
  double fixedTime = 0;
  double unscaledTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3;  // a longer frame counts as this long in game time
  int64_t frameCount = 0;
  int64_t fixedStepCount = 0;
  double accumulator = 0;  // game time not yet consumed by physics steps
  bool inFixedStep = false;
};

class FrameLoop {
 public:
  FrameLoop();
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  static FrameLoop& Get();

  // Runs one frame of `dt` real seconds (negative or non-finite counts as 0). Refused with an error when
  // called from inside a frame or an engine callback; does nothing after Quit().
  void Step(float dt);
  // Runs `frames` frames of `dt` each.
  void Run(int frames, float dt);
  bool InFrame() const { return inFrame_; }

  // Quits: OnApplicationQuit on every component of every object active in the hierarchy, then the
  // quitting listeners of the application, then every object is destroyed. Later steps do nothing.
  void Quit();
  bool HasQuit() const { return quit_; }

  const FrameTimes& Times() const { return times_; }
  FrameTimes& MutableTimes() { return times_; }
  // Real time since start-up, read from the clock now.
  double RealTimeSinceStartup() const { return clock_->Now() - clockStart_; }
  // Replaces the clock; real time since start-up restarts at 0.
  void SetClock(std::shared_ptr<Clock> clock);
  const Clock& GetClock() const { return *clock_; }

  RoutineScheduler& Routines() { return routines_; }
  InvokeScheduler& Invokes() { return invokes_; }

  // --- Used by components and objects -----------------------------------------------------------------
  void ComponentLive(Component& component);
  void ComponentIdle(Component& component);
  void PassesChanged(Component& component);
  void ScheduleDestroy(Object& object, float delaySeconds);
  void Bury(std::unique_ptr<Object> object);
  // Releases the memory of destroyed objects; does nothing while a frame or an engine callback runs.
  void FreeGraveyard();
  // Drops all frame state without callbacks (engine reset).
  void Clear();

 private:
  void RunStarts();
  void RunFixedSteps();
  void RunDeferredDestroys();

  FrameTimes times_;
  std::shared_ptr<Clock> clock_;
  double clockStart_ = 0;
  PassList passes_;
  std::vector<ObjectId> startQueue_;
  std::vector<ObjectId> starting_;
  struct DeferredDestroy {
    ObjectId id;
    double due;
  };
  std::vector<DeferredDestroy> destroyQueue_;
  std::vector<DeferredDestroy> destroyDue_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  RoutineScheduler routines_;
  InvokeScheduler invokes_;
  bool inFrame_ = false;
  bool quit_ = false;
};

}  // namespace Engine
