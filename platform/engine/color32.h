#pragma once
// Color32: a colour of four 8-bit channels, as meshes store it. From a Color each channel is clamped to
// [0, 1] and rounded to the nearest of 0…255; back to a Color each channel is divided by 255.

#include <cmath>
#include <cstdint>

#include "engine/color.h"

namespace Engine {

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
  explicit Color32(Color c) : r(Channel(c.r)), g(Channel(c.g)), b(Channel(c.b)), a(Channel(c.a)) {}
  Color32& operator=(Color c) { return *this = Color32(c); }
  constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  constexpr bool operator==(const Color32&) const = default;

  static uint8_t Channel(float v) {
    const float clamped = v < 0 ? 0.0f : (v > 1 ? 1.0f : v);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
  }
};

}  // namespace Engine
