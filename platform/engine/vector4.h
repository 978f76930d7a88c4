/*
 * Provides value arithmetic on four floats, defined inline except for the text output.
 * Normalising, distance and equality all rest on the squared magnitude, in which w counts like the
 * other components. Conversions to and from the shorter vectors are explicit, so that zero-filling
 * or dropping components shows at the call.
 */
#pragma once
// Four-component float vector. Standard layout (x, y, z, w): the managed mirror has the same fields and
// is passed by value across the runtime boundary.

#include <cmath>
#include <iosfwd>
#include <string>
#include <type_traits>

#include "engine/vector2.h"
#include "engine/vector3.h"

namespace Engine {

struct Vector4 {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;

  // Normalized() divides only when the length is above this; otherwise it returns zero.
  static constexpr float kNormalizeEpsilon = 1e-5f;
  // This is a squared distance, so it stands for a distance of about 1e-5.
  static constexpr float kEqualSqrDistance = 1e-10f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
  // Widening: the missing components are 0.
  explicit constexpr Vector4(Vector3 v) : x(v.x), y(v.y), z(v.z), w(0) {}
  explicit constexpr Vector4(Vector2 v) : x(v.x), y(v.y), z(0), w(0) {}
  // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6).
  explicit constexpr operator Vector3() const { return {x, y, z}; }
  explicit constexpr operator Vector2() const { return {x, y}; }

  static constexpr Vector4 Zero() { return {0, 0, 0, 0}; }
  static constexpr Vector4 One() { return {1, 1, 1, 1}; }

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector4 Normalized() const;

  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Distance(Vector4 a, Vector4 b);
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  // t is clamped to [0, 1].
  static Vector4 Lerp(Vector4 a, Vector4 b, float t);
  // Values of t outside [0, 1] extrapolate: between 0 and 10, t = 1.5 gives 15.
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }

  // "(1.00, 2.00, 3.00, 4.00)"; culture-free.
  std::string ToString(int decimals = 2) const;

  // clang-format off
  constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  constexpr Vector4& operator-=(Vector4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  constexpr Vector4& operator*=(float d) { x *= d; y *= d; z *= d; w *= d; return *this; }
  constexpr Vector4& operator/=(float d) { x /= d; y /= d; z /= d; w /= d; return *this; }
  // clang-format on
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vector4 operator*(float d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
// Tolerant, and therefore not transitive: a and b may be equal, and b and c, while a and c are
// not. A difference of 1e-6 in one component squares to 1e-12 and counts as equal; 1e-4 squares to
// 1e-8 and does not.
constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).SqrMagnitude() < Vector4::kEqualSqrDistance; }
constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }
// Compares without tolerance, though by float rules: 0 equals -0, and a NaN component makes the
// result false.
constexpr bool ExactlyEqual(Vector4 a, Vector4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

inline Vector4 Vector4::Normalized() const {
  float m = Magnitude();
  return m > kNormalizeEpsilon ? *this / m : Zero();
}
inline float Vector4::Distance(Vector4 a, Vector4 b) { return (a - b).Magnitude(); }
inline Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) {
  return LerpUnclamped(a, b, t < 0 ? 0.0f : (t > 1 ? 1.0f : t));
}

std::ostream& operator<<(std::ostream& out, Vector4 v);

// Adding a field or a virtual function stops the build here, before the managed mirror can fall
// out of step.
static_assert(sizeof(Vector4) == 16 && std::is_standard_layout_v<Vector4> && std::is_trivially_copyable_v<Vector4>);

}  // namespace Engine
