#pragma once
// Axis-aligned rectangle by corner and size. Standard layout (x, y, width, height): the managed mirror has
// the same fields and is passed by value across the runtime boundary.

#include <iosfwd>
#include <string>
#include <type_traits>

#include "engine/vector2.h"
#include "engine/vector3.h"

namespace Engine {

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }

  // A negative width or height puts the minimum on the far side of (x, y).
  constexpr float XMin() const { return width < 0 ? x + width : x; }
  constexpr float XMax() const { return width < 0 ? x : x + width; }
  constexpr float YMin() const { return height < 0 ? y + height : y; }
  constexpr float YMax() const { return height < 0 ? y : y + height; }
  constexpr Vector2 Position() const { return {x, y}; }
  constexpr Vector2 Size() const { return {width, height}; }
  constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }

  // Half-open: the minimum edges belong to the rectangle, the maximum edges do not.
  constexpr bool Contains(Vector2 p) const { return p.x >= XMin() && p.x < XMax() && p.y >= YMin() && p.y < YMax(); }
  constexpr bool Contains(Vector3 p) const { return Contains(Vector2(p)); }
  // True when the interiors intersect; rectangles that only touch do not overlap.
  constexpr bool Overlaps(const Rect& o) const {
    return o.XMax() > XMin() && o.XMin() < XMax() && o.YMax() > YMin() && o.YMin() < YMax();
  }

  // "(x:0.00, y:0.00, width:1.00, height:1.00)"; culture-free.
  std::string ToString(int decimals = 2) const;
};

// Exact comparison, as rectangles are layout values rather than computed ones.
constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& out, const Rect& r);

static_assert(sizeof(Rect) == 16 && std::is_standard_layout_v<Rect> && std::is_trivially_copyable_v<Rect>);

}  // namespace Engine
