#pragma once
// SHA-256 (libcrypto) in the lower-case hexadecimal form the update's records carry.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Vessa {

std::string Sha256Hex(std::span<const uint8_t> bytes);
std::string Sha256Hex(std::string_view text);
// The file's digest read in chunks; none when it cannot be read.
std::optional<std::string> Sha256HexOfFile(const std::filesystem::path& path);
// 64 lower-case hexadecimal digits.
bool IsSha256Hex(std::string_view text);

}  // namespace Vessa
