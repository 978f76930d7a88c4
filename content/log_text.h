#pragma once
// Text rules shared by the package, version and CRC logs: splitting, the runtime's white space, and
// whole-field number and boolean parses with the runtime's rules (surrounding blanks and a sign allowed).
// Everything works on UTF-8 bytes in place; nothing here allocates except SplitFields' vector.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Vessa {

// Splits at every separator, empty fields kept ("a||b" gives three fields, "" gives one empty field).
std::vector<std::string_view> SplitFields(std::string_view text, char separator);
void SplitFields(std::string_view text, char separator, std::vector<std::string_view>& out);

// Unicode white space (the runtime's char.IsWhiteSpace), decoded from UTF-8.
std::string_view TrimWhiteSpace(std::string_view text);
bool IsBlank(std::string_view text);  // empty or white space only

// Integer fields: [blanks][+|-]digits[blanks], blanks being space and tab to carriage return; trailing NULs
// are tolerated as the runtime does. Throwing forms raise FormatError or OverflowError.
int32_t ParseInt32(std::string_view text);
int64_t ParseInt64(std::string_view text);
uint32_t ParseUInt32(std::string_view text);
std::optional<uint32_t> TryParseUInt32(std::string_view text);

// "true" or "false" in any letter case, surrounding white space and NULs allowed; anything else is none.
std::optional<bool> TryParseBool(std::string_view text);

}  // namespace Vessa
