/*
 * Loads an Ed25519 private key and signs with it through OpenSSL. FromFile recognises the form of
 * the key file and ends either in the PEM reader or in FromRawPrivateKey; both give an EVP_PKEY
 * that the signer owns from then on. Failures of OpenSSL are turned into PackError.
 */
#include "version_log_signer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "pack_config.h"

namespace Kavra::Pack {

namespace {

std::string Trim(std::string text) {
  const auto notSpace = [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
  while (!text.empty() && !notSpace(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && !notSpace(text[start])) ++start;
  return text.substr(start);
}

// Accepts exactly 64 digits, the 32 bytes of a key, in either case; anything else gives nullopt so
// that the caller can try another form.
std::optional<std::vector<uint8_t>> FromHex(const std::string& text) {
  if (text.size() != 64) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char c = text[i + k];
      unsigned digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return std::nullopt;
      // The high digit comes first: "3f" gives 3, then 3 * 16 + 15 = 63.
      value = value * 16 + digit;
    }
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

}  // namespace

// Takes ownership of `key`, so callers must not free it after this.
VersionLogSigner::VersionLogSigner(EVP_PKEY* key) : key_(key, &EVP_PKEY_free) {}

VersionLogSigner VersionLogSigner::FromRawPrivateKey(std::span<const uint8_t> key) {
  if (key.size() != 32) throw PackError("an Ed25519 private key is 32 bytes, not " + std::to_string(key.size()));
  // OpenSSL copies the bytes, so the span need not outlive the call.
  EVP_PKEY* pkey = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  if (!pkey) throw PackError("the Ed25519 private key was refused");
  return VersionLogSigner(pkey);
}

// The forms are tried in the order PEM, raw, hex, base64. The text forms cannot be confused: 32
// bytes take 64 characters in hex and 44 in padded base64.
VersionLogSigner VersionLogSigner::FromFile(const std::filesystem::path& keyFile) {
  std::ifstream in(keyFile, std::ios::binary);
  if (!in) throw PackError("cannot read the signing key \"" + keyFile.string() + "\"");
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (content.find("-----BEGIN") != std::string::npos) {
    // The BIO reads straight from `content`, which must stay alive and unchanged while it is in
    // use.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())),
                                                  &BIO_free);
    EVP_PKEY* pkey = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!pkey) throw PackError("\"" + keyFile.string() + "\" holds no readable PEM private key");
    if (EVP_PKEY_id(pkey) != EVP_PKEY_ED25519) {
      // No signer owns the key yet, so it has to be freed by hand before the throw.
      EVP_PKEY_free(pkey);
      throw PackError("\"" + keyFile.string() + "\" is not an Ed25519 key");
    }
    return VersionLogSigner(pkey);
  }
  // Tested before trimming, because a raw key may begin or end with a byte that looks like white
  // space.
  if (content.size() == 32) return FromRawPrivateKey({reinterpret_cast<const uint8_t*>(content.data()), 32});
  const std::string text = Trim(content);
  if (auto hex = FromHex(text)) return FromRawPrivateKey(*hex);
  if (auto decoded = Vessa::DecodeBase64(text); decoded && decoded->size() == 32)
    return FromRawPrivateKey({reinterpret_cast<const uint8_t*>(decoded->data()), decoded->size()});
  throw PackError("\"" + keyFile.string() + "\" holds no Ed25519 private key (PEM, or 32 bytes raw, hex or base64)");
}

Vessa::Ed25519Signature VersionLogSigner::Sign(std::span<const uint8_t> message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  Vessa::Ed25519Signature signature{};
  // On input the room in the buffer, on output the number of bytes written, which must fill the
  // signature exactly.
  size_t length = signature.size();
  // No digest is named because Ed25519 does its own hashing; it also needs the whole message in
  // one call, so there is no update step.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature.data(), &length, message.data(), message.size()) != 1 ||
      length != signature.size())
    throw PackError("signing the version log failed");
  return signature;
}

// OpenSSL derives this half from the private key, so the key file need not hold it.
Vessa::Ed25519PublicKey VersionLogSigner::PublicKey() const {
  Vessa::Ed25519PublicKey key{};
  size_t length = key.size();
  if (EVP_PKEY_get_raw_public_key(key_.get(), key.data(), &length) != 1 || length != key.size())
    throw PackError("the signing key has no Ed25519 public key");
  return key;
}

}  // namespace Kavra::Pack
