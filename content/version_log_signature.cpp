/*
 * Checks Ed25519 signatures over version data and converts keys, signatures and hash lists from
 * and to text. VerifyVersionLogSignature decodes the signature file, wraps the raw key for
 * libcrypto and verifies in one call; a failure at any step gives false. The parsers report bad
 * input as none and do not throw for it. The base64 pair at the centre serves both the key and the
 * signature forms.
 */
#include "content/version_log_signature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "content/sha256.h"

namespace Vessa {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Inverse of the kBase64 table: the position of c in it, or -1 for a character outside it, '='
// included.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts only text that decodes to exactly N bytes; shorter or longer data gives none instead of
// being padded or cut.
template <size_t N>
std::optional<std::array<uint8_t, N>> FromBase64(std::string_view text) {
  const std::optional<std::string> bytes = DecodeBase64(text);
  if (!bytes || bytes->size() != N) return std::nullopt;
  std::array<uint8_t, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = static_cast<uint8_t>((*bytes)[i]);
  return out;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  // Empty text passes this test and decodes to an empty string, not to none.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // '=' counts as padding only in the last two places of the last group; elsewhere it falls
      // through and is refused.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return std::nullopt;  // data after padding
      v[k] = Base64Value(c);
      if (v[k] < 0) return std::nullopt;
    }
    // Four 6-bit values make 24 bits. "TWE=" gives 19, 22, 4 and 0, so group is 0x4D6100; with one
    // padding sign the bytes 0x4D and 0x61 are written, "Ma".
    const uint32_t group = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    out += static_cast<char>(group >> 16);
    if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  std::string out;
  // Rounded up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    // Absent bytes stay zero bits. The single byte 0x4D gives group 0x4D0000, values 19 and 16,
    // and so "TQ==".
    uint32_t group = uint32_t(bytes[i]) << 16;
    if (n > 1) group |= uint32_t(bytes[i + 1]) << 8;
    if (n > 2) group |= bytes[i + 2];
    out += kBase64[(group >> 18) & 63];
    out += kBase64[(group >> 12) & 63];
    out += n > 1 ? kBase64[(group >> 6) & 63] : '=';
    out += n > 2 ? kBase64[group & 63] : '=';
  }
  return out;
}

std::string SignedVersionData(std::string_view versionLog, std::string_view fileHashes) {
  std::string data(versionLog);
  // The separator marks where the log ends. Without it, "ab" with "c" and "a" with "bc" would
  // yield the same signed bytes.
  data += '\0';
  data += fileHashes;
  return data;
}

std::optional<FileHashes> ParseFileHashes(std::string_view text) {
  FileHashes hashes;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Trimming also drops a "\r" before the line break, so both line-end styles parse to the same
    // entries.
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty()) continue;
    // The last bar separates the hash, so a name may itself contain '|'. A bar at position 0 would
    // mean an empty name.
    const size_t bar = line.rfind('|');
    if (bar == std::string_view::npos || bar == 0) return std::nullopt;
    const std::string_view hash = line.substr(bar + 1);
    if (!IsSha256Hex(hash)) return std::nullopt;
    if (!hashes.emplace(std::string(line.substr(0, bar)), std::string(hash)).second) return std::nullopt;
  }
  return hashes;
}

std::optional<Ed25519PublicKey> ParseEd25519PublicKey(std::string_view text) {
  text = Trim(text);
  // Base64 of 32 bytes is 44 characters long, so the length tells the forms apart. 64 characters
  // that are not all hexadecimal still reach the base64 parser, which refuses them for decoding to
  // more than 32 bytes.
  if (text.size() == 64) {
    Ed25519PublicKey key{};
    bool hex = true;
    for (size_t i = 0; i < 32 && hex; ++i) {
      const int hi = HexValue(text[2 * i]), lo = HexValue(text[2 * i + 1]);
      if (hi < 0 || lo < 0)
        hex = false;
      else
        key[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    if (hex) return key;
  }
  return FromBase64<32>(text);
}

std::optional<Ed25519Signature> ParseVersionLogSignature(std::span<const uint8_t> file) {
  // Tested on the untrimmed bytes, since a raw signature may begin or end with a byte that looks
  // like white space.
  if (file.size() == 64) {
    // The raw form: the text form of 64 bytes is 88 characters long.
    Ed25519Signature raw{};
    std::copy(file.begin(), file.end(), raw.begin());
    return raw;
  }
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  return FromBase64<64>(Trim(text));
}

std::string FormatVersionLogSignature(const Ed25519Signature& signature) { return EncodeBase64(signature) + "\n"; }

bool VerifyVersionLogSignature(std::span<const uint8_t> log, std::span<const uint8_t> signatureFile,
                               const Ed25519PublicKey& key) {
  const std::optional<Ed25519Signature> signature = ParseVersionLogSignature(signatureFile);
  if (!signature) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), &EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing; libcrypto then takes the whole
  // message in one call, not in updates.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // Both 0 (no match) and negative values (errors) must count as failure, hence the comparison
  // with 1.
  return EVP_DigestVerify(ctx.get(), signature->data(), signature->size(), log.data(), log.size()) == 1;
}

}  // namespace Vessa
