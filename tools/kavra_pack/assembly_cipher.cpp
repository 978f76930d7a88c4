/*
 * Encrypts a whole assembly in memory with OpenSSL's AES in ECB mode and returns the cipher text,
 * reporting failures as PackError.
 */
#include "assembly_cipher.h"

#include <memory>

#include <openssl/evp.h>

#include "pack_config.h"

namespace Kavra::Pack {

std::vector<uint8_t> EncryptAssembly(std::span<const uint8_t> plain, std::string_view key) {
  const EVP_CIPHER* cipher = nullptr;
  // The key length in bytes picks the AES variant, so a key text with non-ASCII characters reaches
  // 16, 24 or 32 with fewer characters.
  switch (key.size()) {
    case 16: cipher = EVP_aes_128_ecb(); break;
    case 24: cipher = EVP_aes_192_ecb(); break;
    case 32: cipher = EVP_aes_256_ecb(); break;
    default: throw PackError("the assembly key must be 16, 24 or 32 bytes of UTF-8, not " + std::to_string(key.size()));
  }
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr) != 1)
    throw PackError("the assembly cipher could not be set up");
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);  // PKCS7
  // Padding adds 1 to 16 bytes, so one extra block is enough. For 20 bytes the buffer is 36: the
  // update writes 16, the final call another 16, and the resize below trims it to 32.
  std::vector<uint8_t> out(plain.size() + 16);
  int written = 0, last = 0;
  // Whole file in one update; EVP takes an int length.
  if (plain.size() > static_cast<size_t>(INT32_MAX - 16)) throw PackError("the assembly is too large");
  // The final call writes the padded last block right behind the update's output, so it depends on
  // the update having set written first.
  if (EVP_EncryptUpdate(ctx.get(), out.data(), &written, plain.data(), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1)
    throw PackError("the assembly could not be encrypted");
  out.resize(static_cast<size_t>(written + last));
  return out;
}

}  // namespace Kavra::Pack
