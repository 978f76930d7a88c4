#pragma once
// Reference cipher texts made with libcrypto directly, independent of the code under test.

#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace KavraTest {

// AES-ECB with PKCS7 padding (libcrypto's default padding) under the key's bytes.
inline std::vector<uint8_t> ReferenceEncrypt(const std::vector<uint8_t>& plain, std::string_view key) {
  const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                             : key.size() == 24 ? EVP_aes_192_ecb()
                             : key.size() == 32 ? EVP_aes_256_ecb()
                                                : nullptr;
  if (!cipher) throw std::invalid_argument("reference key size");
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::vector<uint8_t> out(plain.size() + 16);
  int a = 0, b = 0;
  const bool ok =
      EVP_EncryptInit_ex(ctx, cipher, nullptr, reinterpret_cast<const uint8_t*>(key.data()), nullptr) == 1 &&
      EVP_EncryptUpdate(ctx, out.data(), &a, plain.data(), static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx, out.data() + a, &b) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) throw std::runtime_error("reference encryption");
  out.resize(static_cast<std::size_t>(a + b));
  return out;
}

// The plain text followed by its PKCS7 padding: what a stream over the cipher text reads.
inline std::vector<uint8_t> WithPadding(std::vector<uint8_t> plain) {
  const auto pad = static_cast<uint8_t>(16 - plain.size() % 16);
  plain.insert(plain.end(), pad, pad);
  return plain;
}

inline std::vector<uint8_t> RandomBytes(std::size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

}  // namespace KavraTest
