#pragma once
// Raw AES in ECB mode over whole 16-byte blocks through one OpenSSL cipher context, and the
// cryptographic error texts the managed runtime gives. Padding is the caller's business.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/exception.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace Kavra::Core {

inline constexpr std::size_t kAesBlock = 16;

inline constexpr std::string_view kAesKeySizeError = "Specified key is not a valid size for this algorithm.";
inline constexpr std::string_view kAesIncompleteBlockError = "The input data is not a complete block.";
inline constexpr std::string_view kAesPaddingError = "Padding is invalid and cannot be removed.";

// System.Security.Cryptography.CryptographicException with the given text.
Engine::Exception CryptoError(std::string_view message);

class AesEcb {
 public:
  enum class Direction { Encrypt, Decrypt };

  explicit AesEcb(Direction direction);  // allocates the context; no key yet
  ~AesEcb();
  AesEcb(const AesEcb&) = delete;
  AesEcb& operator=(const AesEcb&) = delete;

  static bool ValidKeySize(std::size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }
  // Sets a cipher up once and drops it: libcrypto's first cipher set-up in a process loads its
  // configuration and providers (a few ms), which a start-up can so do on another thread ahead of its first
  // decryption. Never throws; a failure here leaves the real set-up to fail as it would have.
  static void Prepare() noexcept;

  // Runs the key schedule. The first key fixes the key size; a later key must have the same size and
  // replaces the schedule without reallocating anything. Throws CryptoError on a bad size.
  void SetKey(std::span<const uint8_t> key);
  bool Keyed() const { return keySize_ != 0; }

  // Transforms bytes whole blocks from in to out (which may be the same memory or apart, not
  // partly overlapping). bytes must be a multiple of 16.
  void Transform(const uint8_t* in, uint8_t* out, std::size_t bytes);

 private:
  EVP_CIPHER_CTX* ctx_;
  Direction direction_;
  std::size_t keySize_ = 0;
};

}  // namespace Kavra::Core
