/*
 * Holds the out-of-line angle and text functions of the two-component vector.
 */
#include "engine/vector2.h"

#include <ostream>

#include "engine/angle_math.h"
#include "engine/fixed_text.h"

namespace Engine {

float Vector2::Angle(Vector2 from, Vector2 to) {
  // One root covers both lengths: (3, 4) and (1, 0) give sqrt(25 * 1) = 5, so the cosine is 3 / 5.
  float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0;
  return AngleMath::AcosDegrees(Dot(from, to) / denominator);
}

std::string Vector2::ToString(int decimals) const {
  return "(" + FormatFixed(x, decimals) + ", " + FormatFixed(y, decimals) + ")";
}

std::ostream& operator<<(std::ostream& out, Vector2 v) { return out << v.ToString(5); }

}  // namespace Engine
