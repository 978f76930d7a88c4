/*
 * Gives game code its view of the frame loop's times: getters read the loop's current values, and
 * setters check their input before writing. A rejected value logs an error and changes nothing.
 */
#include "engine/game_time.h"

#include <cmath>

#include "engine/frame_loop.h"
#include "engine/log.h"

namespace Engine {
namespace {
const FrameTimes& T() { return FrameLoop::Get().Times(); }
FrameTimes& W() { return FrameLoop::Get().MutableTimes(); }
}  // namespace

// Inside a fixed step this is the physics clock: a first frame of 0.05 with steps of 0.02 reports
// 0.02, then 0.04, and 0.05 in Update.
float Time::GameTime() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
float Time::DeltaTime() { return T().deltaTime; }
float Time::FixedDeltaTime() { return T().fixedDeltaTime; }
float Time::FixedTime() { return static_cast<float>(T().fixedTime); }
float Time::UnscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::UnscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::MaximumDeltaTime() { return T().maximumDeltaTime; }
float Time::TimeScale() { return T().timeScale; }
int64_t Time::FrameCount() { return T().frameCount; }
bool Time::InFixedStep() { return T().inFixedStep; }
float Time::RealTimeSinceStartup() { return static_cast<float>(FrameLoop::Get().RealTimeSinceStartup()); }
double Time::RealTimeSinceStartupAsDouble() { return FrameLoop::Get().RealTimeSinceStartup(); }

void Time::SetFixedDeltaTime(float seconds) {
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    Debug::LogError("The fixed step must be above 0 seconds; it stays as it was.");
    return;
  }
  W().fixedDeltaTime = seconds;
}

void Time::SetMaximumDeltaTime(float seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    Debug::LogError("The maximum frame time must be above 0 seconds; it stays as it was.");
    return;
  }
  // Step reads this at its start, so a change made during a frame applies from the next one.
  W().maximumDeltaTime = seconds;
}

void Time::SetTimeScale(float scale) {
  // Zero is allowed and pauses game time, while unscaled time keeps running.
  if (!(scale >= 0) || !std::isfinite(scale)) {
    Debug::LogError("The time scale must be 0 or more; it stays as it was.");
    return;
  }
  W().timeScale = scale;
}

}  // namespace Engine
