/*
 * Writes a colour as RGBA text; the stream operator goes through ToString() and so prints its
 * default three decimals.
 */
#include "engine/color.h"

#include <ostream>

#include "engine/fixed_text.h"

namespace Engine {

std::string Color::ToString(int decimals) const {
  return "RGBA(" + FormatFixed(r, decimals) + ", " + FormatFixed(g, decimals) + ", " + FormatFixed(b, decimals) + ", " +
         FormatFixed(a, decimals) + ")";
}

std::ostream& operator<<(std::ostream& out, Color c) { return out << c.ToString(); }

}  // namespace Engine
