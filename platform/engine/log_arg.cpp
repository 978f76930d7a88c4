/*
 * Turns a typed argument into text, plainly or by a format specifier, and fills
 * "{index,alignment:spec}" items of a format string with such texts. FormatComposite parses an
 * item and asks LogArg::Text for its value. A specifier that does not suit the value falls back to
 * the plain text, while a malformed item or an index without an argument throws
 * System.FormatException.
 */
#include "engine/log_arg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/exception.h"
#include "engine/number_text.h"

namespace Engine {
namespace {

Exception FormatError() { return Exception("System.FormatException", "Input string was not in a correct format."); }

// Reads the number after the specifier letter: "F" gives the fallback, "F3" gives 3, and "F100" or
// "Fx" gives -1, which callers answer with the plain text.
int SpecDigits(std::string_view spec, int fallback) {
  if (spec.size() < 2) return fallback;
  int digits = 0;
  auto [ptr, ec] = std::from_chars(spec.data() + 1, spec.data() + spec.size(), digits);
  if (ec != std::errc{} || ptr != spec.data() + spec.size() || digits < 0 || digits > 99) return -1;
  return digits;
}

std::string FixedText(double v, int digits, bool grouped) {
  // Fits the longest result: up to 309 digits before the point, a sign, the point and at most 99
  // decimals make 410.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);  // "C" locale is the process default for printf
  std::string text = buffer;
  for (char& c : text)
    if (c == ',') c = '.';  // guard against a process that changed LC_NUMERIC
  if (!grouped) return text;
  size_t start = text[0] == '-' ? 1 : 0;
  size_t dot = std::min(text.find('.'), text.size());
  std::string grouped_text = text.substr(0, start);
  // A comma goes where the digits left before the point are a multiple of three: in 1234567.89 dot
  // is 7, so commas precede i = 1 and i = 4, giving 1,234,567.89.
  for (size_t i = start; i < dot; ++i) {
    if (i > start && (dot - i) % 3 == 0) grouped_text += ',';
    grouped_text += text[i];
  }
  grouped_text.append(text, dot, std::string::npos);
  return grouped_text;
}

}  // namespace

std::string LogArg::Text() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(int64_t v) const { return FormatInt(v); }
    std::string operator()(uint64_t v) const { return FormatUInt(v); }
    std::string operator()(float v) const { return FormatFloat(v); }
    std::string operator()(double v) const { return FormatDouble(v); }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, value_);
}

std::string LogArg::Text(std::string_view spec) const {
  if (spec.empty()) return Text();
  char kind = static_cast<char>(spec[0] & ~0x20);  // upper case
  double number = 0;
  bool integral = false;
  if (auto* i = std::get_if<int64_t>(&value_)) {
    number = static_cast<double>(*i);
    integral = true;
  } else if (auto* u = std::get_if<uint64_t>(&value_)) {
    number = static_cast<double>(*u);
    integral = true;
  } else if (auto* f = std::get_if<float>(&value_)) {
    number = *f;
  } else if (auto* d = std::get_if<double>(&value_)) {
    number = *d;
  } else {
    // Bool, string and none have no numeric form, so the specifier is ignored for them.
    return Text();
  }
  switch (kind) {
    case 'F':
    case 'N': {
      int digits = SpecDigits(spec, 2);
      if (digits < 0) return Text();
      return FixedText(number, digits, kind == 'N');
    }
    case 'D': {
      if (!integral) return Text();
      int digits = SpecDigits(spec, 0);
      if (digits < 0) return Text();
      // Pads the exact text rather than number, since a double can lose digits of large integers.
      // The sign is not counted: -5 with "D3" gives -005.
      std::string text = Text();
      bool negative = !text.empty() && text[0] == '-';
      std::string body = negative ? text.substr(1) : text;
      if (static_cast<int>(body.size()) < digits) body.insert(0, digits - body.size(), '0');
      return negative ? "-" + body : body;
    }
    case 'X': {
      if (!integral) return Text();
      int digits = SpecDigits(spec, 0);
      if (digits < 0) return Text();
      // Negative values show their 64-bit two's complement: -1 gives sixteen F digits.
      uint64_t bits = std::holds_alternative<int64_t>(value_) ? static_cast<uint64_t>(std::get<int64_t>(value_))
                                                              : std::get<uint64_t>(value_);
      char buffer[32];
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
      std::string text(buffer, end);
      // Tests spec[0], not the upper-cased kind, as the letter sets the case: 255 is 00FF with
      // "X4" and 00ff with "x4".
      if (spec[0] == 'X')
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
      return text;
    }
    default: return Text();
  }
}

std::string FormatComposite(std::string_view format, std::span<const LogArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    // Doubled braces stand for one: "{{{0}}}" with 5 gives "{5}". A lone closing brace is an
    // error.
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      throw FormatError();
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // The first closing brace ends the item, so a specifier cannot contain one.
    size_t close = format.find('}', i);
    if (close == std::string_view::npos) throw FormatError();
    std::string_view item = format.substr(i + 1, close - i - 1);
    std::string_view spec;
    // Split off before the comma search, so a comma inside the specifier is not taken for an
    // alignment.
    if (size_t colon = item.find(':'); colon != std::string_view::npos) {
      spec = item.substr(colon + 1);
      item = item.substr(0, colon);
    }
    int alignment = 0;
    if (size_t comma = item.find(','); comma != std::string_view::npos) {
      std::string_view a = item.substr(comma + 1);
      while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
      auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), alignment);
      if (ec != std::errc{} || p != a.data() + a.size()) throw FormatError();
      item = item.substr(0, comma);
    }
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    size_t index = 0;
    auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), index);
    if (item.empty() || ec != std::errc{} || p != item.data() + item.size() || index >= args.size())
      throw FormatError();
    std::string text = args[index].Text(spec);
    // Positive alignment pads on the left, negative on the right: the text 42 gets three spaces
    // before it with 5 and after it with -5. Longer text is not cut.
    size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
    if (text.size() < width) {
      if (alignment > 0)
        text.insert(0, width - text.size(), ' ');
      else
        text.append(width - text.size(), ' ');
    }
    out += text;
    i = close + 1;
  }
  return out;
}

}  // namespace Engine
