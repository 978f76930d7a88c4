#pragma once
// AES helpers over byte arrays and their Base64 text forms. Failures of the byte forms are logged and
// give the shared empty byte result; they never throw.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kavra::Core {

// The managed runtime's numbering, so values passed from interpreted code keep their meaning.
enum class CipherMode : int { CBC = 1, ECB = 2, OFB = 3, CFB = 4, CTS = 5 };
enum class PaddingMode : int { None = 1, PKCS7 = 2, Zeros = 3, ANSIX923 = 4, ISO10126 = 5 };

class CryptoMgr {
 public:
  // Text keys are used as their UTF-8 bytes. Only ECB with PKCS7 or no padding is supported; any other
  // mode is an error like a bad key size.
  static std::vector<uint8_t> AesEncrypt(std::span<const uint8_t> data, std::string_view key, CipherMode mode,
                                         PaddingMode padding);
  static std::vector<uint8_t> AesDecrypt(std::span<const uint8_t> data, std::string_view key, CipherMode mode,
                                         PaddingMode padding);

  static std::vector<uint8_t> AesEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key, CipherMode mode,
                                         PaddingMode padding);
  static std::vector<uint8_t> AesDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key, CipherMode mode,
                                         PaddingMode padding);

  // Transforms data[offset, offset + length) in one go and returns the new array.
  static std::vector<uint8_t> AesEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                         std::size_t offset, std::size_t length, CipherMode mode, PaddingMode padding);
  static std::vector<uint8_t> AesDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                         std::size_t offset, std::size_t length, CipherMode mode, PaddingMode padding);

  // Base64 of the ECB/PKCS7 cipher text of value's UTF-8 bytes.
  static std::string EncryptStr(std::string_view value, std::string_view key);
  // The UTF-8 text of the decrypted Base64 value; "" when decryption fails. Malformed Base64 throws
  // Engine::Exception of type System.FormatException.
  static std::string DecryptStr(std::string_view value, std::string_view key);
};

}  // namespace Kavra::Core
