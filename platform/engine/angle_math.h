#pragma once
// Angle constants and the trigonometry the value types use. Trigonometry runs in double and is rounded
// once to float, so results agree across C libraries whose float functions differ in the last bits.

#include <cmath>

namespace Engine::AngleMath {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg2Rad = kPi / 180.0;
inline constexpr double kRad2Deg = 180.0 / kPi;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float AcosDegrees(float cosine) {
  return static_cast<float>(std::acos(static_cast<double>(Clamp(cosine, -1, 1))) * kRad2Deg);
}
// Maps an angle in degrees into [0, 360).
inline float Wrap360(float degrees) {
  float a = static_cast<float>(std::fmod(static_cast<double>(degrees), 360.0));
  if (a < 0) a += 360;
  if (a >= 360) a -= 360;  // a tiny negative rounds up to 360 above
  return a;
}

}  // namespace Engine::AngleMath
