/*
 * Wraps OpenSSL for MD5 as lower-case hex text and for standard Base64 in both directions. The
 * functions share no state, and failed hashing or malformed Base64 is reported by an exception.
 * Decoding validates the text itself before OpenSSL sees it, and the padding counted on the way
 * decides the final length.
 */
#include "game/util/digests.h"

#include <openssl/evp.h>

#include <memory>

#include "engine/exception.h"

namespace Kavra::Game {

namespace {

[[noreturn]] void NotBase64() {
  throw Engine::Exception("System.FormatException",
                          "The input is not a valid Base-64 string as it contains a non-base 64 character, more than "
                          "two padding characters, or an illegal character among the padding characters.");
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Md5Hex(std::span<const std::byte> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
    throw Engine::Exception::InvalidOperation("MD5 failed.");
  static constexpr char Hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, so the byte 0x3F becomes "3f".
    text += Hex[digest[i] >> 4];
    text += Hex[digest[i] & 15];
  }
  return text;
}

std::string Base64Encode(std::span<const std::byte> bytes) {
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 = 2 groups, so
  // 8 characters. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own
  // terminator and is not part of the returned count.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

std::vector<std::byte> Base64Decode(std::string_view text) {
  // EVP_DecodeBlock accepts more than standard Base64 and does not report padding: check the form here.
  if (text.size() % 4 != 0) NotBase64();
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '=') {
      // Padding may stand only in the last two places. In "ab=c" the '=' passes here, and the 'c'
      // is then refused because padding has begun.
      if (i + 2 < text.size()) NotBase64();
      ++padding;
    } else if (padding > 0 || !IsBase64Char(c)) {
      NotBase64();
    }
  }
  std::vector<std::byte> bytes(text.size() / 4 * 3);
  if (text.empty()) return bytes;
  const int written =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (written < 0) NotBase64();
  // EVP_DecodeBlock counts padding as zero bytes: "TQ==" returns 3, and taking off the 2 padding
  // characters leaves the one real byte.
  bytes.resize(static_cast<std::size_t>(written) - padding);
  return bytes;
}

}  // namespace Kavra::Game
