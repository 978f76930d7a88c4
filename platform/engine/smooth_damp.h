#pragma once
// Smoothing steps for values that follow a target.
//
//   SmoothDamp      one step of a critically damped spring towards `target` over about `smoothTime`
//                   seconds; `velocity` carries the spring's state between steps. It never overshoots: a step
//                   that would pass the target lands on it with zero velocity. A non-positive smoothing time
//                   is taken as a tiny one, a non-positive step leaves everything as it is.
//   Approximately   equal within a millionth of the larger magnitude (or 8 float epsilons near zero)

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Math {

inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = std::numeric_limits<float>::infinity()) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  const float change = std::clamp(current - target, -maxChange, maxChange);
  const float goal = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = goal + (change + temp) * decay;
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = 0;
  }
  return output;
}

inline bool Approximately(float a, float b) {
  const float scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::max(1e-6f * scale, std::numeric_limits<float>::epsilon() * 8);
}

}  // namespace Engine::Math
