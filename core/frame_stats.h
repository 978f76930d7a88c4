#pragma once
// Frame statistics: ticks per second over one-second windows.
//
//   FrameCounter   the counter both use: the tick algorithm and its readings
//   FpsMonitor     counts rendered frames, as a per-frame task of the life-cycle dispatcher
//   GameStats      counts physics steps in its own physics-step callback, and holds the debug switch
//
// A window lasts until the 32-bit float timer, started at 1 and lowered by each tick's delta time, reaches 0;
// the timer is then set back to 1 (the overshoot is dropped). The rate is the tick count of the last
// completed window, 0 during the first one. With float32 arithmetic a steady 1/60 s reads 61 and a fixed step
// of 0.02 s reads 51 (the last subtraction leaves the timer a hair above 0, so the window closes one tick
// late).
//
// @warning Main thread only.

#include <cstdint>

#include "engine/component.h"

namespace Kavra::Core {

class FrameCounter {
 public:
  // One tick of `deltaTime` seconds.
  void Tick(float deltaTime) {
    _frames += 1;
    _totalFrames += 1;
    _timer -= deltaTime;
    if (_timer <= 0) {
      _backupFrames = _frames;
      _frames = 0;
      _timer = 1;
    }
  }
  // Ticks in the last completed window.
  float FPS() const { return static_cast<float>(_backupFrames); }
  // Ticks since start.
  int64_t TotalFrames() const { return _totalFrames; }
  // Time left in the current window, seconds.
  float Timer() const { return _timer; }

 private:
  int32_t _frames = 0;
  int32_t _backupFrames = 0;
  float _timer = 1;
  int64_t _totalFrames = 0;
};

class FpsMonitor {
 public:
  FpsMonitor() = delete;
  // Registers the tick as a per-frame task of the live dispatcher, without condition; each call registers
  // one more (the dispatcher's reset drops it). Throws Engine::Exception (System.InvalidOperationException)
  // when there is no dispatcher.
  static void Initialize();
  static float FPS() { return _counter.FPS(); }
  static int64_t TotalFrames() { return _counter.TotalFrames(); }
  // One tick with the engine's delta time (what the task runs).
  static void Tick();
  // Back to the start-up values (the counters otherwise keep theirs for the whole process).
  static void ResetCounters() { _counter = {}; }

 private:
  static inline FrameCounter _counter;
};

class GameStats final : public Engine::Component {
 public:
  // The boot component's debug switch.
  static inline bool Debug = false;

  GameStats();
  // Unless an active scene object named "GameStats" exists: one, with a GameStats, that survives scene loads.
  static void Initialize();
  static float FPS() { return _counter.FPS(); }
  static int64_t TotalFrames() { return _counter.TotalFrames(); }
  static void ResetCounters() { _counter = {}; }

 protected:
  // Ticks with the engine's delta time, which in a physics step is the fixed step.
  void OnFixedStep() override;

 private:
  static inline FrameCounter _counter;
};

}  // namespace Kavra::Core
