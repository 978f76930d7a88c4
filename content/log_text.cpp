/*
 * Splits log text into fields, trims Unicode white space on raw UTF-8 bytes, and reads whole
 * fields as integers or booleans. Split and trimmed results are views into the caller's text,
 * which must outlive them. An integer parse runs ScanInteger for sign and magnitude, then Convert
 * for the range of the target type. The throwing forms turn a failed status into FormatError or
 * OverflowError, while TryParseUInt32 drops the difference.
 */
#include "content/log_text.h"

#include <cstring>
#include <limits>
#include <type_traits>

#include "content/content_errors.h"
#include "engine/ascii_text.h"

namespace Vessa {

// out is emptied first, so one vector can serve many calls. The push after the loop adds the last
// field even when it is empty: "a|" ends the loop with start at 2, equal to the size, and gives
// "a" and "".
void SplitFields(std::string_view text, char separator, std::vector<std::string_view>& out) {
  out.clear();
  size_t start = 0;
  while (start < text.size()) {
    const void* hit = std::memchr(text.data() + start, separator, text.size() - start);
    if (!hit) break;
    const size_t at = static_cast<const char*>(hit) - text.data();
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  out.push_back(text.substr(start));
}

std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  SplitFields(text, separator, fields);
  return fields;
}

namespace {

constexpr bool IsAsciiWhite(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Byte length of a white-space character starting the text, or 0.
size_t LeadingWhite(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (IsAsciiWhite(b(0))) return 1;
  // U+0085 and U+00A0, the white-space characters that take two bytes in UTF-8.
  if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (s.size() >= 3) {
    const unsigned c0 = b(0), c1 = b(1), c2 = b(2);
    if (c0 == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;  // U+1680
    if (c0 == 0xE2 && c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
      return 3;                                            // U+2000-200A, 2028/9, 202F
    if (c0 == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;  // U+205F
    if (c0 == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;  // U+3000
  }
  return 0;
}

size_t TrailingWhite(std::string_view s) {
  if (s.empty()) return 0;
  if (IsAsciiWhite(static_cast<unsigned char>(s.back()))) return 1;
  // The match must fill the whole tail. For "a b" the two-byte tail " b" starts with white space
  // of length 1, not 2, so nothing is cut.
  for (size_t n : {size_t{2}, size_t{3}})
    if (s.size() >= n && LeadingWhite(s.substr(s.size() - n)) == n) return n;
  return 0;
}

// Each pass removes one character or NUL and looks again, so mixed runs of blanks and NULs go
// completely when alsoNul is set.
std::string_view Trim(std::string_view s, bool alsoNul) {
  for (;;) {
    if (alsoNul && !s.empty() && s.front() == '\0') {
      s.remove_prefix(1);
      continue;
    }
    const size_t n = LeadingWhite(s);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  for (;;) {
    if (alsoNul && !s.empty() && s.back() == '\0') {
      s.remove_suffix(1);
      continue;
    }
    const size_t n = TrailingWhite(s);
    if (n == 0) break;
    s.remove_suffix(n);
  }
  return s;
}

enum class NumberStatus { Ok, Format, Overflow };

// Magnitude and sign of an integer field; the magnitude saturates into Overflow past 64 bits.
NumberStatus ScanInteger(std::string_view text, bool& negative, uint64_t& magnitude) {
  // NULs are dropped before the trailing blanks, and only once: "5 \0" reads as 5, but "5\0 "
  // keeps its NUL after the blank is gone and ends as Format.
  size_t i = 0, n = text.size();
  while (n > 0 && text[n - 1] == '\0') --n;
  while (i < n && IsAsciiWhite(static_cast<unsigned char>(text[i]))) ++i;
  while (n > i && IsAsciiWhite(static_cast<unsigned char>(text[n - 1]))) --n;
  negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n) return NumberStatus::Format;
  magnitude = 0;
  bool overflow = false;
  for (; i < n; ++i) {
    // A character below '0' wraps to a huge unsigned value, so the one comparison rejects both
    // sides of the digit range.
    const unsigned d = static_cast<unsigned char>(text[i]) - '0';
    if (d > 9) return NumberStatus::Format;
    // Tests for overflow before multiplying, so magnitude cannot wrap: 1844674407370955161 still
    // accepts a 5 but not a 6. The scan goes on after an overflow because a later non-digit must
    // still give Format.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10)
      overflow = true;
    else
      magnitude = magnitude * 10 + d;
  }
  return overflow ? NumberStatus::Overflow : NumberStatus::Ok;
}

template <typename T>
std::optional<T> Convert(std::string_view text, NumberStatus& status) {
  bool negative;
  uint64_t magnitude;
  status = ScanInteger(text, negative, magnitude);
  if (status != NumberStatus::Ok) return std::nullopt;
  if constexpr (std::is_signed_v<T>) {
    // A negative value may go one further than a positive one: for int32_t the limit is
    // 2147483647, or 2147483648 after a minus sign.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) {
      status = NumberStatus::Overflow;
      return std::nullopt;
    }
    // "-0" leaves here too; below, magnitude - 1 would wrap for zero.
    if (!negative || magnitude == 0) return static_cast<T>(magnitude);
    // For -2147483648 this computes -(2147483647) - 1, so no step exceeds the signed range.
    return static_cast<T>(-static_cast<int64_t>(magnitude - 1) - 1);  // reaches the type's minimum safely
  } else {
    // "-0" is accepted as 0, while "-1" counts as Overflow, not Format.
    if ((negative && magnitude != 0) || magnitude > std::numeric_limits<T>::max()) {
      status = NumberStatus::Overflow;
      return std::nullopt;
    }
    return static_cast<T>(magnitude);
  }
}

template <typename T>
T ParseOrThrow(std::string_view text) {
  // Convert sets status before every return, so it can be read once the value is missing.
  NumberStatus status;
  if (auto value = Convert<T>(text, status)) return *value;
  if (status == NumberStatus::Overflow) throw OverflowError(text);
  throw FormatError(text);
}

}  // namespace

std::string_view TrimWhiteSpace(std::string_view text) { return Trim(text, false); }

bool IsBlank(std::string_view text) { return Trim(text, false).empty(); }

int32_t ParseInt32(std::string_view text) { return ParseOrThrow<int32_t>(text); }
int64_t ParseInt64(std::string_view text) { return ParseOrThrow<int64_t>(text); }
uint32_t ParseUInt32(std::string_view text) { return ParseOrThrow<uint32_t>(text); }

std::optional<uint32_t> TryParseUInt32(std::string_view text) {
  NumberStatus status;
  return Convert<uint32_t>(text, status);
}

std::optional<bool> TryParseBool(std::string_view text) {
  const std::string_view t = Trim(text, true);
  if (Engine::EqualsIgnoreAsciiCase(t, "true")) return true;
  if (Engine::EqualsIgnoreAsciiCase(t, "false")) return false;
  return std::nullopt;
}

}  // namespace Vessa
