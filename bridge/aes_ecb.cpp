/*
 * Drives one libcrypto context through a fixed order: construction allocates it, SetKey chooses
 * the cipher and computes the schedule, and Transform may then run repeatedly. A nonzero keySize_
 * marks the context as ready and ties later keys to the same length.
 */
#include "bridge/aes_ecb.h"

#include <openssl/evp.h>

#include <climits>
#include <new>
#include <string>

namespace Kavra::Core {
namespace {

const EVP_CIPHER* CipherFor(std::size_t keyBytes) {
  switch (keyBytes) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
  }
}

[[noreturn]] void LibraryFailure(const char* step) {
  throw CryptoError(std::string("AES ") + step + " failed in libcrypto.");
}

}  // namespace

Engine::Exception CryptoError(std::string_view message) {
  return Engine::Exception("System.Security.Cryptography.CryptographicException", std::string(message));
}

AesEcb::AesEcb(Direction direction) : ctx_(EVP_CIPHER_CTX_new()), direction_(direction) {
  // The destructor does not run after this throw, but there is no context to free.
  if (!ctx_) throw std::bad_alloc();
}

AesEcb::~AesEcb() { EVP_CIPHER_CTX_free(ctx_); }

void AesEcb::Prepare() noexcept {
  // Both bad_alloc and CryptoError end here; one escaping a noexcept function would terminate the
  // process.
  try {
    AesEcb cipher(Direction::Decrypt);
    const uint8_t key[16] = {};
    cipher.SetKey(key);
  } catch (...) {
  }
}

void AesEcb::SetKey(std::span<const uint8_t> key) {
  if (!ValidKeySize(key.size()) || (keySize_ != 0 && key.size() != keySize_)) throw CryptoError(kAesKeySizeError);
  const int enc = direction_ == Direction::Encrypt ? 1 : 0;
  // After the first call the cipher stays: only the schedule is recomputed, in place.
  const EVP_CIPHER* cipher = keySize_ == 0 ? CipherFor(key.size()) : nullptr;
  if (EVP_CipherInit_ex(ctx_, cipher, nullptr, key.data(), nullptr, enc) != 1) LibraryFailure("key setup");
  if (keySize_ == 0) {
    if (EVP_CIPHER_CTX_set_padding(ctx_, 0) != 1) LibraryFailure("padding setup");
    // Set last, so if the first set-up fails Keyed() stays false and the next SetKey chooses the
    // cipher and turns padding off again.
    keySize_ = key.size();
  }
}

void AesEcb::Transform(const uint8_t* in, uint8_t* out, std::size_t bytes) {
  if (!Keyed()) throw CryptoError(kAesKeySizeError);
  if (bytes % kAesBlock != 0) throw CryptoError(kAesIncompleteBlockError);
  // Whole blocks with padding off: libcrypto neither buffers nor holds back anything between calls.
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  while (bytes > 0) {
    // EVP_CipherUpdate takes an int length, so large inputs are split. The chunk is a multiple of
    // 16, and ECB carries no state from block to block, so the split does not change the output:
    // 2^31 + 16 bytes go as 2^30, 2^30 and 16.
    const std::size_t step = bytes < kChunk ? bytes : kChunk;
    int written = 0;
    if (EVP_CipherUpdate(ctx_, out, &written, in, static_cast<int>(step)) != 1 ||
        static_cast<std::size_t>(written) != step)
      LibraryFailure("transform");
    in += step;
    out += step;
    bytes -= step;
  }
}

}  // namespace Kavra::Core
