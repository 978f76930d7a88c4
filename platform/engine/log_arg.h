#pragma once
// One argument of a composite log format ("{0}: {1}"). Numbers keep their kind so that a format item
// such as "{0:F2}" can apply; their default text is culture-free.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Engine {

class LogArg {
 public:
  LogArg() = default;  // none
  LogArg(std::nullptr_t) {}
  LogArg(bool v) : value_(v) {}
  template <typename T,
            std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>, int> = 0>
  LogArg(T v) : value_(static_cast<int64_t>(v)) {}
  template <typename T,
            std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>, int> = 0>
  LogArg(T v) : value_(static_cast<uint64_t>(v)) {}
  LogArg(float v) : value_(v) {}
  LogArg(double v) : value_(v) {}
  LogArg(const char* v) {
    if (v) value_ = std::string(v);
  }
  LogArg(std::string v) : value_(std::move(v)) {}
  LogArg(std::string_view v) : value_(std::string(v)) {}

  bool IsNone() const { return std::holds_alternative<std::monostate>(value_); }
  // The runtime's text conversion; none gives "".
  std::string Text() const;
  // Text under a .NET-style format specifier ("F2", "D3", "X", "N0", "G"); unknown ones give Text().
  std::string Text(std::string_view spec) const;

 private:
  std::variant<std::monostate, bool, int64_t, uint64_t, float, double, std::string> value_;
};

// .NET composite formatting: "{index[,alignment][:format]}", "{{" and "}}" escapes.
// A malformed format or an index out of range throws Engine::Exception of type System.FormatException.
std::string FormatComposite(std::string_view format, std::span<const LogArg> args);

}  // namespace Engine
