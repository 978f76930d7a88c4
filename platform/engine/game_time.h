#pragma once
// Time as components see it. Game time is scaled by the time scale; inside a physics step Time() is the
// physics time and DeltaTime() the fixed step. Values are 32-bit float seconds, taken from the frame
// loop's double-precision clocks.

#include <cstdint>

namespace Engine {

class Time {
 public:
  // Scaled game time at the start of this frame (physics time inside a physics step).
  static float GameTime();
  // Scaled seconds of this frame, at most MaximumDeltaTime() * TimeScale(); the fixed step inside a
  // physics step.
  static float DeltaTime();
  static float FixedDeltaTime();
  // Must be above 0; other values are refused with an error.
  static void SetFixedDeltaTime(float seconds);
  static float FixedTime();
  static float UnscaledTime();
  static float UnscaledDeltaTime();
  static float MaximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  // Real seconds since start-up, read from the frame loop's clock now.
  static float RealTimeSinceStartup();
  static double RealTimeSinceStartupAsDouble();
  static float TimeScale();
  // Negative values are refused with an error.
  static void SetTimeScale(float scale);
  static int64_t FrameCount();
  static bool InFixedStep();
};

}  // namespace Engine
