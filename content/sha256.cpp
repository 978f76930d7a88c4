/*
 * Computes SHA-256 digests of memory or of a file through libcrypto's EVP calls and returns them
 * as lower-case hexadecimal text. The hashing functions each build a fresh context, feed it and
 * read it once; a separate test recognises text of that form.
 */
#include "content/sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace Vessa {

namespace {

class Digest {
 public:
  Digest() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) { EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr); }
  void Update(const void* data, size_t size) { EVP_DigestUpdate(ctx_.get(), data, size); }
  // Finalising ends the context, so this is called once per object, after the last Update.
  std::string Hex() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_.get(), out, &length);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
      // High four bits first: the byte 0xAF becomes "af", and 32 digest bytes become 64
      // characters.
      hex += kDigits[out[i] >> 4];
      hex += kDigits[out[i] & 15];
    }
    return hex;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

}  // namespace

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  Digest digest;
  digest.Update(bytes.data(), bytes.size());
  return digest.Hex();
}

std::string Sha256Hex(std::string_view text) {
  Digest digest;
  digest.Update(text.data(), text.size());
  return digest.Hex();
}

std::optional<std::string> Sha256HexOfFile(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  Digest digest;
  std::vector<unsigned char> chunk(1 << 16);
  // Memory use stays at 64 KiB whatever the file's size. fread gives 0 at the end and on an error
  // alike, so ferror has to tell them apart before the file is closed.
  for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;) digest.Update(chunk.data(), n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return digest.Hex();
}

bool IsSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace Vessa
