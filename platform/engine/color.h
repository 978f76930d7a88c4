/*
 * A colour value of four floats with component-wise arithmetic, named constants and interpolation.
 * The arithmetic does not clamp, so sums and products may leave the nominal range. Equality is
 * borrowed from Vector4 and is therefore approximate.
 */
#pragma once
// RGBA colour, components nominally in [0, 1]. Standard layout (r, g, b, a): the managed mirror has the
// same fields and is passed by value across the runtime boundary.

#include <iosfwd>
#include <string>
#include <type_traits>

#include "engine/vector4.h"

namespace Engine {

struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;

  constexpr Color() = default;
  // Leaving out alpha gives an opaque colour, while a default-constructed Color has alpha 0, like
  // Clear().
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  explicit constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  explicit constexpr operator Vector4() const { return {r, g, b, a}; }

  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  // Not (1, 1, 0): green lies a little under 1 and blue a little over 0.
  static constexpr Color Yellow() { return {1, 0.921568632f, 0.0156862754f, 1}; }
  static constexpr Color Cyan() { return {0, 1, 1, 1}; }
  static constexpr Color Magenta() { return {1, 0, 1, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color Grey() { return Gray(); }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  // t is clamped to [0, 1].
  static Color Lerp(Color a, Color b, float t);
  // Going from 0.2 to 0.6, a t of 0.25 gives 0.3 and a t of 2 overshoots to 1.0.
  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // Perceived brightness (Rec. 601 weights).
  constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

  // "RGBA(1.000, 0.000, 0.000, 1.000)"; culture-free.
  std::string ToString(int decimals = 3) const;
};

constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
// Alpha is scaled too: White() * 0.5f has alpha 0.5, not 1.
constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
constexpr Color operator*(float d, Color x) { return x * d; }
constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
// With the vector tolerance.
constexpr bool operator==(Color x, Color y) { return Vector4(x) == Vector4(y); }
constexpr bool operator!=(Color x, Color y) { return !(x == y); }

// A t of 1.5 becomes 1 and yields y; a NaN fails both comparisons and passes through.
inline Color Color::Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, t < 0 ? 0.0f : (t > 1 ? 1.0f : t)); }

std::ostream& operator<<(std::ostream& out, Color c);

// Four 4-byte floats make the 16; an extra field or a virtual function stops the build here.
static_assert(sizeof(Color) == 16 && std::is_standard_layout_v<Color> && std::is_trivially_copyable_v<Color>);

}  // namespace Engine
