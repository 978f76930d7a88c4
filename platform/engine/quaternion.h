#pragma once
// Rotation quaternion. Standard layout (x, y, z, w): the managed mirror has the same fields and is passed
// by value across the runtime boundary. Angles are in degrees; Euler angles apply Z, then X, then Y.

#include <iosfwd>
#include <string>
#include <type_traits>

#include "engine/vector3.h"

namespace Engine {

struct Quaternion {
  // A default quaternion is all zeros, as its managed mirror's default is; use Identity() for "no rotation".
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;

  // Two rotations compare equal when their dot product is above this (1 - 1e-6).
  static constexpr float kEqualDot = 1.0f - 1e-6f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // The angle between two rotations in degrees, in [0, 180].
  static float Angle(Quaternion a, Quaternion b);

  // Rotation by z degrees about Z, then x about X, then y about Y.
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Euler angles of this rotation, each in [0, 360); Euler(EulerAngles()) gives the same rotation.
  Vector3 EulerAngles() const;

  // Rotation by `degrees` about `axis` (any length; a zero axis gives the identity).
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Rotation turning direction `from` onto direction `to`.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // Rotation whose forward (Z) is `forward` and whose up (Y) is as close to `up` as possible; a zero
  // forward gives the identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());

  static Quaternion Inverse(Quaternion q);
  // Unit-length copy; the identity for a zero quaternion.
  Quaternion Normalized() const;
  // Shortest-path interpolation, t clamped to [0, 1]. Lerp is normalised linear, Slerp spherical.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);

  // "(0.00000, 0.00000, 0.00000, 1.00000)"; culture-free.
  std::string ToString(int decimals = 5) const;
};

// Composition: (a * b) rotates by b first, then by a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Rotates the vector.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
          (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
          (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
}
// Tolerant equality (see kEqualDot); q and -q, the same rotation, do not compare equal.
constexpr bool operator==(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) > Quaternion::kEqualDot; }
constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }
constexpr bool ExactlyEqual(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

std::ostream& operator<<(std::ostream& out, Quaternion q);

static_assert(sizeof(Quaternion) == 16 && std::is_standard_layout_v<Quaternion> &&
              std::is_trivially_copyable_v<Quaternion>);

}  // namespace Engine
