#include "engine/fixed_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Engine {

std::string FormatFixed(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  decimals = std::clamp(decimals, 0, 99);
  char buffer[512];  // enough for the largest double in fixed notation with 99 decimals
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc{}) return "0";
  return std::string(buffer, end);
}

}  // namespace Engine
