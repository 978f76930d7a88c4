/*
 * Turns numbers into text and back through std::to_chars and std::from_chars, which take no notice
 * of the locale. The public functions only pick a type for two templates, FormatWith and
 * ParseWith. Both handle NaN and the infinities ahead of the library call and under the same
 * spellings, so those values survive a round trip too.
 */
#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Engine {
namespace {

template <typename T>
std::string FormatWith(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  }
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc{}) return "0";
  return std::string(buffer, end);
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

template <typename T>
std::optional<T> ParseWith(std::string_view text) {
  text = Trim(text);
  // from_chars rejects a leading plus, so one is dropped first: " +7 " is trimmed to "+7" and read
  // as 7.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if constexpr (std::is_floating_point_v<T>) {
    if (text == "NaN") return std::numeric_limits<T>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<T>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<T>::infinity();
  }
  if (text.empty()) return std::nullopt;
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Stopping before the end is a failure, which makes this a whole-text parse: "12px" stops at "p"
  // and gives nullopt. So does a number out of range for T, or "-1" for an unsigned T.
  if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string FormatFloat(float value) { return FormatWith(value); }
std::string FormatDouble(double value) { return FormatWith(value); }
std::string FormatInt(int64_t value) { return FormatWith(value); }
std::string FormatUInt(uint64_t value) { return FormatWith(value); }

std::optional<float> ParseFloat(std::string_view text) { return ParseWith<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseWith<double>(text); }
std::optional<int64_t> ParseInt(std::string_view text) { return ParseWith<int64_t>(text); }
std::optional<uint64_t> ParseUInt(std::string_view text) { return ParseWith<uint64_t>(text); }

}  // namespace Engine
