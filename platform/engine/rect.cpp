/*
 * Text output for rectangles: the stream operator goes through ToString with its default of two
 * decimals, so both print alike.
 */
#include "engine/rect.h"

#include <ostream>

#include "engine/fixed_text.h"

namespace Engine {

std::string Rect::ToString(int decimals) const {
  return "(x:" + FormatFixed(x, decimals) + ", y:" + FormatFixed(y, decimals) +
         ", width:" + FormatFixed(width, decimals) + ", height:" + FormatFixed(height, decimals) + ")";
}

std::ostream& operator<<(std::ostream& out, const Rect& r) { return out << r.ToString(); }

}  // namespace Engine
