#pragma once
// Culture-free number and boolean parsing of table cells, with the runtime's rules: white space
// (" \t\n\v\f\r") around the value, one leading sign, and for floats a decimal point, an exponent and the
// symbols "Infinity", "-Infinity" and "NaN". A carriage return left on a row's last cell by a CRLF file is
// therefore trailing white space. Failures throw Engine::Exception with the runtime's types and texts:
// System.FormatException, System.OverflowException.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Framework::Customer {

int32_t ParseInt32(std::string_view text);
std::optional<int32_t> TryParseInt32(std::string_view text);
float ParseSingle(std::string_view text);
// "True" or "False" in any letter case, with white space around.
bool ParseBoolean(std::string_view text);

bool IsBlank(std::string_view text);

}  // namespace Framework::Customer
