#pragma once
// Digests and encodings of the utility helpers, over OpenSSL's libcrypto: MD5 as lower-case hex and standard
// Base64 (with padding, no line breaks).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kavra::Game {

std::string Md5Hex(std::span<const std::byte> bytes);
std::string Base64Encode(std::span<const std::byte> bytes);
// Throws Engine::Exception (System.FormatException) for text that is not standard Base64.
std::vector<std::byte> Base64Decode(std::string_view text);

}  // namespace Kavra::Game
