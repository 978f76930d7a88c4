#pragma once
// The process-wide current culture, for text shown to the user where the runtime would use the device's
// culture (display sizes, a value's text form). Stored data and logs use number_text.h instead, which is
// culture-free. The invariant culture (decimal ".") is the default; tests switch to "," to play a
// comma-decimal device.

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Culture {
 public:
  // Decimal separator of the current culture: "." by default. An empty separator is refused (ignored).
  static std::string DecimalSeparator();
  static void SetDecimalSeparator(std::string separator);
  // Name of the device's interface culture, such as "zh-CN"; "en-US" by default.
  static std::string Name();
  static void SetName(std::string name);
  // The invariant settings: "." and "en-US".
  static void Reset();

  // Shortest round-trip text with the current decimal separator ("1,5" under a comma culture).
  static std::string FormatFloat(float value);
  static std::string FormatDouble(double value);
  // `decimals` digits after the separator, as the "F2" format writes them.
  static std::string FormatFixed(double value, int decimals);

  // Whole-text parses in the current culture; blanks around the number are allowed. Under a comma
  // culture "1,5" reads 1.5 and "1.5" fails, as the device would refuse it.
  static std::optional<float> ParseFloat(std::string_view text);
  static std::optional<double> ParseDouble(std::string_view text);
};

}  // namespace Engine
