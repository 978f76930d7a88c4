#pragma once
// Base64 text forms (standard alphabet, '=' padding), with the runtime's decoding rules: blanks, tabs
// and line breaks are skipped; anything else malformed throws Engine::Exception of type
// System.FormatException.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kavra::Core {

std::string ToBase64(std::span<const uint8_t> bytes);
std::vector<uint8_t> FromBase64(std::string_view text);

}  // namespace Kavra::Core
