/*
 * Fills numbered placeholders in a phrase in one pass over its characters, and gives nullopt at
 * the first item that is malformed or has no argument, so a partly filled text is never returned.
 */
#include "game/localization/text_format.h"

#include <charconv>

namespace Kavra::Core {

namespace {

// Ignores spaces around the number but needs all the rest to be digits with an optional minus: " 1
// " gives 1, while "1x", "+1" and an overflowing number fail.
bool ParseInt(std::string_view text, long& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<std::string> FormatChecked(std::string_view format, std::span<const std::string> args) {
  std::string out;
  out.reserve(format.size());
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out.push_back('}');
        ++i;
        continue;
      }
      return std::nullopt;
    }
    if (c != '{') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      ++i;
      continue;
    }
    const size_t close = format.find('}', i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view item = format.substr(i + 1, close - i - 1);
    // The format part is cut off before the comma is sought, so "{0:#,0}" is read as item 0
    // without a width.
    if (const size_t colon = item.find(':'); colon != std::string_view::npos) item = item.substr(0, colon);
    long width = 0;
    if (const size_t comma = item.find(','); comma != std::string_view::npos) {
      if (!ParseInt(item.substr(comma + 1), width)) return std::nullopt;
      item = item.substr(0, comma);
    }
    long index = 0;
    if (!ParseInt(item, index) || index < 0 || static_cast<size_t>(index) >= args.size()) return std::nullopt;
    const std::string& arg = args[static_cast<size_t>(index)];
    // Widths count bytes, not characters. With "ab", "{0,5}" puts three spaces before it and
    // "{0,-5}" three after it.
    const size_t pad = static_cast<size_t>(width < 0 ? -width : width);
    if (width > 0 && arg.size() < pad) out.append(pad - arg.size(), ' ');
    out += arg;
    if (width < 0 && arg.size() < pad) out.append(pad - arg.size(), ' ');
    i = close;
  }
  return out;
}

}  // namespace Kavra::Core
