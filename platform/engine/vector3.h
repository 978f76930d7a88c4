#pragma once
// Three-component float vector. Standard layout (x, y, z): the managed mirror has the same fields and is
// passed by value across the runtime boundary.

#include <cmath>
#include <iosfwd>
#include <string>
#include <type_traits>

#include "engine/vector2.h"

namespace Engine {

struct Vector3 {
  float x = 0;
  float y = 0;
  float z = 0;

  // Below this length a vector counts as zero when normalised.
  static constexpr float kNormalizeEpsilon = 1e-5f;
  // Vectors compare equal when the squared distance between them is below this.
  static constexpr float kEqualSqrDistance = 1e-10f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Widening: z = 0.
  explicit constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  // Narrowing: z is dropped.
  explicit constexpr operator Vector2() const { return {x, y}; }

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Down() { return {0, -1, 0}; }
  static constexpr Vector3 Left() { return {-1, 0, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Back() { return {0, 0, -1}; }

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Unit vector in the same direction, or zero for a (near) zero vector.
  Vector3 Normalized() const;
  void Normalize() { *this = Normalized(); }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b);
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  // t is clamped to [0, 1].
  static Vector3 Lerp(Vector3 a, Vector3 b, float t);
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  // Moves current towards target by at most maxDelta, never past it.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
  // Unsigned angle between the two directions, in degrees; 0 when either is (near) zero.
  static float Angle(Vector3 from, Vector3 to);
  // The part of v along `onNormal`; zero when onNormal is (near) zero.
  static Vector3 Project(Vector3 v, Vector3 onNormal);

  // "(1.00, 2.00, 3.00)"; culture-free.
  std::string ToString(int decimals = 2) const;

  // clang-format off
  constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(float d) { x *= d; y *= d; z *= d; return *this; }
  constexpr Vector3& operator/=(float d) { x /= d; y /= d; z /= d; return *this; }
  // clang-format on
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
// Tolerant equality (see kEqualSqrDistance); use ExactlyEqual for value comparison.
constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < Vector3::kEqualSqrDistance; }
constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }
constexpr bool ExactlyEqual(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline Vector3 Vector3::Normalized() const {
  float m = Magnitude();
  return m > kNormalizeEpsilon ? *this / m : Zero();
}
inline float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
inline Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
  return LerpUnclamped(a, b, t < 0 ? 0.0f : (t > 1 ? 1.0f : t));
}

std::ostream& operator<<(std::ostream& out, Vector3 v);

static_assert(sizeof(Vector3) == 12 && std::is_standard_layout_v<Vector3> && std::is_trivially_copyable_v<Vector3>);

}  // namespace Engine
