/*
 * Formats the four-component vector as text; streaming uses the same function with five decimals
 * in place of the default two.
 */
#include "engine/vector4.h"

#include <ostream>

#include "engine/fixed_text.h"

namespace Engine {

std::string Vector4::ToString(int decimals) const {
  return "(" + FormatFixed(x, decimals) + ", " + FormatFixed(y, decimals) + ", " + FormatFixed(z, decimals) + ", " +
         FormatFixed(w, decimals) + ")";
}

std::ostream& operator<<(std::ostream& out, Vector4 v) { return out << v.ToString(5); }

}  // namespace Engine
