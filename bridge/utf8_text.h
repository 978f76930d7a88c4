#pragma once
// Key texts and decrypted texts are UTF-8 here, while their rules count characters as the managed
// runtime does (UTF-16 code units). These helpers bridge the two.

#include <cstddef>
#include <string>
#include <string_view>

namespace Kavra::Core {

// Number of UTF-16 code units of a UTF-8 text: one per code point, two above U+FFFF.
// Each byte of a malformed sequence counts as one unit (it decodes to a replacement character).
std::size_t Utf16Length(std::string_view utf8);

// The text with every malformed UTF-8 sequence replaced by U+FFFD, as the runtime's UTF-8 decoder does.
std::string ToValidUtf8(std::string_view bytes);

}  // namespace Kavra::Core
