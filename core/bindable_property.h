#pragma once
// A value that tells its listeners when a write changes it.
//
// Equality is the value's own: for floating-point values NaN equals NaN and 0 equals -0, so such writes
// raise nothing (and keep the stored value). A listener's exception reaches the writer; the value has
// already changed by then and the second event is skipped.

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/culture.h"
#include "engine/number_text.h"

namespace Kavra::Core {

template <typename T>
class BindableProperty {
 public:
  std::function<void(const T&)> OnChange;
  std::function<void(const T&, const T&)> OnChangeWithOldVal;

  BindableProperty() = default;
  explicit BindableProperty(T value) : _value(std::move(value)) {}

  const T& Value() const { return _value; }
  void SetValue(T value) {
    if (Same(_value, value)) return;
    T old = std::exchange(_value, std::move(value));
    if (OnChange) OnChange(_value);
    if (OnChangeWithOldVal) OnChangeWithOldVal(old, _value);
  }

  // Back to the default of T, silently.
  void Clear() { _value = T{}; }

  operator const T&() const { return _value; }

  // The value's text: decimal for integers, the current culture for fractions, "True"/"False".
  std::string ToString() const {
    if constexpr (std::is_same_v<T, bool>) {
      return _value ? "True" : "False";
    } else if constexpr (std::is_floating_point_v<T>) {
      if constexpr (std::is_same_v<T, float>) return Engine::Culture::FormatFloat(_value);
      return Engine::Culture::FormatDouble(static_cast<double>(_value));
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, char16_t>) {
      if constexpr (std::is_same_v<T, char>) return std::string(1, _value);
      return Utf16UnitText(_value);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      return Engine::FormatInt(static_cast<int64_t>(_value));
    } else if constexpr (std::is_integral_v<T>) {
      return Engine::FormatUInt(static_cast<uint64_t>(_value));
    } else {
      return ToText(_value);  // found by argument-dependent lookup for other value types
    }
  }

 private:
  static bool Same(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) {
      if (std::isnan(a) && std::isnan(b)) return true;
    }
    return a == b;
  }

  static std::string Utf16UnitText(char16_t unit) {
    std::string text;
    if (unit < 0x80) {
      text += static_cast<char>(unit);
    } else if (unit < 0x800) {
      text += static_cast<char>(0xC0 | (unit >> 6));
      text += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      // A lone surrogate has no UTF-8 form of its own; it shows as the replacement character.
      if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
      text += static_cast<char>(0xE0 | (unit >> 12));
      text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return text;
  }

  T _value{};
};

}  // namespace Kavra::Core
