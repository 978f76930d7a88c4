/*
 * Converts table cells to integers, floats and booleans, and throws exceptions with System type
 * names for text that does not fit. The parsers trim white space at both ends first and accept no
 * leftover characters. ReadInt32 serves both integer parsers: ParseInt32 turns its result code
 * into an exception, TryParseInt32 into an empty optional. ParseSingle checks the grammar itself
 * and gives std::from_chars a cleaned copy.
 */
#include "game/tables/cell_number.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/ascii_text.h"
#include "engine/exception.h"

namespace Framework::Customer {

namespace {

constexpr std::string_view kWhite = " \t\n\v\f\r";

std::string_view Trim(std::string_view text) {
  auto first = text.find_first_not_of(kWhite);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kWhite);
  return text.substr(first, last - first + 1);
}

Engine::Exception FormatError() {
  return Engine::Exception("System.FormatException", "Input string was not in a correct format.");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class IntResult { Ok, Format, Overflow };

// Writes out only when the result is Ok.
IntResult ReadInt32(std::string_view text, int32_t& out) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Covers blank text as well as a lone sign.
  if (s.empty()) return IntResult::Format;
  int64_t value = 0;
  bool overflow = false;
  for (char c : s) {
    // Still checked after an overflow, so "99999999999x" is a format error, not an overflow.
    if (!IsDigit(c)) return IntResult::Format;
    if (!overflow) {
      value = value * 10 + (c - '0');
      // The limit is one above the maximum, 2147483648, so that "-2147483648" gets through; the
      // same digits without the minus fail the range check below. Adding stops once the limit is
      // passed, which keeps the 64-bit value from overflowing.
      if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) overflow = true;
    }
  }
  if (negative) value = -value;
  if (overflow || value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
    return IntResult::Overflow;
  out = static_cast<int32_t>(value);
  return IntResult::Ok;
}

}  // namespace

// True for empty text too.
bool IsBlank(std::string_view text) { return text.find_first_not_of(kWhite) == std::string_view::npos; }

int32_t ParseInt32(std::string_view text) {
  int32_t value = 0;
  switch (ReadInt32(text, value)) {
    case IntResult::Ok: return value;
    case IntResult::Overflow:
      throw Engine::Exception("System.OverflowException", "Value was either too large or too small for an Int32.");
    case IntResult::Format: break;
  }
  throw FormatError();
}

std::optional<int32_t> TryParseInt32(std::string_view text) {
  int32_t value = 0;
  if (ReadInt32(text, value) != IntResult::Ok) return std::nullopt;
  return value;
}

float ParseSingle(std::string_view text) {
  std::string_view s = Trim(text);
  // These words are matched with exact case, unlike the booleans.
  if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<float>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
  // Grammar: [sign] digits [. digits] [(e|E) [sign] digits], with at least one mantissa digit.
  std::string clean;
  clean.reserve(s.size());
  std::size_t i = 0;
  // A leading plus is dropped because std::from_chars does not accept one; the plus of an exponent
  // may stay.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    if (s[i] == '-') clean.push_back('-');
    ++i;
  }
  int digits = 0;
  while (i < s.size() && IsDigit(s[i])) clean.push_back(s[i++]), ++digits;
  if (i < s.size() && s[i] == '.') {
    clean.push_back(s[i++]);
    while (i < s.size() && IsDigit(s[i])) clean.push_back(s[i++]), ++digits;
  }
  // "5." and ".5" pass, while "." alone has no digit and fails.
  if (digits == 0) throw FormatError();
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) clean.push_back(s[i++]);
    int exponentDigits = 0;
    while (i < s.size() && IsDigit(s[i])) clean.push_back(s[i++]), ++exponentDigits;
    if (exponentDigits == 0) throw FormatError();
  }
  // Catches whatever the grammar left over, such as the space in "1 2".
  if (i != s.size()) throw FormatError();
  const char* begin = clean.data();
  const char* end = begin + clean.size();
  double wide = 0;
  auto wideResult = std::from_chars(begin, end, wide);
  // from_chars reports too large and too small alike, so the exponent's sign decides: "1e-400"
  // gives 0, while "1e400" becomes infinity and is handled below.
  if (wideResult.ec == std::errc::result_out_of_range) {
    // Tiny values underflow to zero; huge ones overflow below.
    std::size_t e = clean.find('e');
    if (e != std::string::npos && clean.compare(e + 1, 1, "-") == 0) return clean[0] == '-' ? -0.0f : 0.0f;
    wide = std::numeric_limits<double>::infinity();
  }
  // As a double, "3.4028235e38" lies just above FLT_MAX but still rounds to it, so the float parse
  // decides; "1e39" overflows there and throws.
  if (!std::isfinite(wide) || std::fabs(wide) > FLT_MAX) {
    // The runtime reads values beyond the single range that still round to FLT_MAX as FLT_MAX.
    float narrow = 0;
    auto narrowResult = std::from_chars(begin, end, narrow);
    if (narrowResult.ec != std::errc() || !std::isfinite(narrow))
      throw Engine::Exception("System.OverflowException", "Value was either too large or too small for a Single.");
    return narrow;
  }
  float value = 0;
  auto result = std::from_chars(begin, end, value);
  // Too large is already ruled out above, so this can only be underflow: "-1e-50" gives -0.
  if (result.ec == std::errc::result_out_of_range) return clean[0] == '-' ? -0.0f : 0.0f;
  return value;
}

// Takes the two words in any ASCII case; "1", "0" and blank text throw.
bool ParseBoolean(std::string_view text) {
  std::string_view s = Trim(text);
  if (Engine::EqualsIgnoreAsciiCase(s, "True")) return true;
  if (Engine::EqualsIgnoreAsciiCase(s, "False")) return false;
  throw Engine::Exception("System.FormatException", "String was not recognized as a valid Boolean.");
}

}  // namespace Framework::Customer
