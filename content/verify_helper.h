#pragma once
// The checksum and cipher helpers of the bundle manager that need no web request or file.

#include <array>
#include <cstdint>
#include <span>

#include "content/crc32.h"
#include "content/xor_cipher.h"

namespace Vessa {

struct VerifyHelper {
  static constexpr const std::array<uint32_t, 256>& CRCTable = Crc32Mpeg2::Table;

  // CRC-32/MPEG-2 of the whole array.
  static uint32_t GetCRC32(std::span<const uint8_t> bytes) { return Crc32Mpeg2::Compute(bytes); }

  // In-place decryption (and encryption) of a package file read whole.
  static void Decrypt(std::span<uint8_t> bytes, const XorCipher& key) { key.Apply(bytes); }
};

}  // namespace Vessa
