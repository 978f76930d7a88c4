#pragma once
// Two-component float vector. Standard layout (x, y): the managed mirror has the same fields and is
// passed by value across the runtime boundary.

#include <cmath>
#include <iosfwd>
#include <string>
#include <type_traits>

namespace Engine {

struct Vector2 {
  float x = 0;
  float y = 0;

  // Below this length a vector counts as zero when normalised.
  static constexpr float kNormalizeEpsilon = 1e-5f;
  // Vectors compare equal when the squared distance between them is below this.
  static constexpr float kEqualSqrDistance = 1e-10f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
  static constexpr Vector2 Up() { return {0, 1}; }
  static constexpr Vector2 Down() { return {0, -1}; }
  static constexpr Vector2 Left() { return {-1, 0}; }
  static constexpr Vector2 Right() { return {1, 0}; }

  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Unit vector in the same direction, or zero for a (near) zero vector.
  Vector2 Normalized() const;
  void Normalize() { *this = Normalized(); }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b);
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
  // t is clamped to [0, 1].
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  // Unsigned angle between the two directions, in degrees; 0 when either is (near) zero.
  static float Angle(Vector2 from, Vector2 to);

  // "(1.00, 2.00)"; culture-free.
  std::string ToString(int decimals = 2) const;

  // clang-format off
  constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
  constexpr Vector2& operator/=(float d) { x /= d; y /= d; return *this; }
  // clang-format on
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
// Tolerant equality (see kEqualSqrDistance); use ExactlyEqual for bitwise-value comparison.
constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < Vector2::kEqualSqrDistance; }
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }
constexpr bool ExactlyEqual(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

inline Vector2 Vector2::Normalized() const {
  float m = Magnitude();
  return m > kNormalizeEpsilon ? *this / m : Zero();
}
inline float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
inline Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  return LerpUnclamped(a, b, t < 0 ? 0.0f : (t > 1 ? 1.0f : t));
}

std::ostream& operator<<(std::ostream& out, Vector2 v);

static_assert(sizeof(Vector2) == 8 && std::is_standard_layout_v<Vector2> && std::is_trivially_copyable_v<Vector2>);

}  // namespace Engine
