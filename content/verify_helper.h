#pragma once
// The checksum and cipher helpers of the bundle manager: CRC-32 and in-place XOR of a read file, reading a
// package file decrypted (blocking or with a completion callback), and the content tools' helpers.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/crc32.h"
#include "content/web_load_progress.h"
#include "content/xor_cipher.h"

namespace Vessa {

struct VerifyHelper {
  static constexpr const std::array<uint32_t, 256>& CRCTable = Crc32Mpeg2::Table;

  // CRC-32/MPEG-2 of the whole array.
  static uint32_t GetCRC32(std::span<const uint8_t> bytes) { return Crc32Mpeg2::Compute(bytes); }

  // In-place decryption (and encryption) of a package file read whole.
  static void Decrypt(std::span<uint8_t> bytes, const XorCipher& key) { key.Apply(bytes); }

  // --- Reading package files (main thread) ------------------------------------------------------------
  // A file at a read location (a path, "file://" URL or server URL) by web GET, XOR-decrypted in place when
  // a key is given. None when the GET reports an error. The blocking form waits for the transfer without
  // running frames; the request is released in every case.
  static std::optional<std::vector<uint8_t>> GetDecryptData(std::string_view filePath, const XorCipher* secretKey);

  using DataCallback = std::function<void(std::optional<std::vector<uint8_t>>)>;
  // The same as a web GET whose completion (in a later frame's pump) calls `done`. With a progress holder,
  // the running request is stored in it.
  static void GetDecryptDataAsync(std::string_view filePath, WebLoadProgress* loadProgress,
                                  std::shared_ptr<const XorCipher> secretKey, DataCallback done);

  // --- Content tools (any thread) ----------------------------------------------------------------------
  // The file's bytes XOR-ed with the key's UTF-16 units as a package stores them; the file is unchanged.
  // An empty key raises System.ArgumentException, a file that cannot be read System.IO.IOException.
  static std::vector<uint8_t> CreateEncryptData(const std::filesystem::path& filePath, std::string_view secretKey);
  // MD5 of the UTF-8 bytes of the text itself (not of a file), as 32 lower-case hexadecimal digits.
  static std::string GetMd5Hash(std::string_view filePath);
  // Length in bytes of an existing file; System.IO.FileNotFoundException or System.IO.IOException otherwise.
  static int64_t GetFileLength(const std::filesystem::path& filePath);
};

}  // namespace Vessa
