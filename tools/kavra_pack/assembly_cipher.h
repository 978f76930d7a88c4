#pragma once
// The stored form of the hot-update assembly: the whole file encrypted with AES in ECB mode with PKCS7
// padding, the key being the UTF-8 bytes of the key text (16, 24 or 32 bytes). No header: the file is the
// cipher text alone, the plain length rounded up to the next multiple of 16 (a whole block more when it is
// one already).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Kavra::Pack {

// Throws PackError for a key of another size.
std::vector<uint8_t> EncryptAssembly(std::span<const uint8_t> plain, std::string_view key);

}  // namespace Kavra::Pack
