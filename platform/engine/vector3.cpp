/*
 * Holds the out-of-line stepping, angle, projection and text functions of the three-component
 * vector.
 */
#include "engine/vector3.h"

#include <limits>
#include <ostream>

#include "engine/angle_math.h"
#include "engine/fixed_text.h"

namespace Engine {

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  Vector3 delta = target - current;
  float sqr = delta.SqrMagnitude();
  // The zero test protects the division below; a negative maxDelta skips the arrival test and
  // moves away from the target. From the origin to (3, 4, 0), maxDelta 5 returns the target and 2
  // gives (1.2, 1.6, 0).
  if (sqr == 0 || (maxDelta >= 0 && sqr <= maxDelta * maxDelta)) return target;
  return current + delta / std::sqrt(sqr) * maxDelta;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0;
  return AngleMath::AcosDegrees(Dot(from, to) / denominator);
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  float sqr = onNormal.SqrMagnitude();
  if (sqr < std::numeric_limits<float>::min()) return Zero();  // a zero or denormal normal has no direction
  // Dividing by the squared length lets the normal have another length than 1.
  return onNormal * (Dot(v, onNormal) / sqr);
}

std::string Vector3::ToString(int decimals) const {
  return "(" + FormatFixed(x, decimals) + ", " + FormatFixed(y, decimals) + ", " + FormatFixed(z, decimals) + ")";
}

std::ostream& operator<<(std::ostream& out, Vector3 v) { return out << v.ToString(5); }

}  // namespace Engine
