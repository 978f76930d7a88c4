#pragma once
// Signs a package's version log with an Ed25519 private key, for the device's check of
// "VersionLogs.txt.sig" (content/version_log_signature.h).
//
// Key files: PEM ("-----BEGIN PRIVATE KEY-----", PKCS#8, as `openssl genpkey -algorithm ed25519` writes
// it), or the raw 32-byte private key as a 32-byte binary file, base64 text or 64 hexadecimal digits.

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "content/version_log_signature.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace Kavra::Pack {

class VersionLogSigner {
 public:
  // Throws PackError when the file cannot be read or holds no Ed25519 private key.
  static VersionLogSigner FromFile(const std::filesystem::path& keyFile);
  // The same from the raw 32-byte private key.
  static VersionLogSigner FromRawPrivateKey(std::span<const uint8_t> key);

  Vessa::Ed25519Signature Sign(std::span<const uint8_t> message) const;
  Vessa::Ed25519PublicKey PublicKey() const;

 private:
  explicit VersionLogSigner(EVP_PKEY* key);
  std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace Kavra::Pack
