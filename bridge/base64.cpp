/*
 * Converts between bytes and Base64 text by regrouping bits, three bytes to four 6-bit digits and
 * back. Encoding indexes the alphabet directly; decoding uses its inverse, a table computed at
 * compile time, after blanks are removed and the padding is counted.
 */
#include "bridge/base64.h"

#include <array>

#include "engine/exception.h"

namespace Kavra::Core {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  // Every byte outside the alphabet, '=' included, keeps -1, which the decoder takes as malformed.
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr auto kDecode = MakeDecodeTable();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void Malformed() {
  throw Engine::Exception("System.FormatException",
                          "The input is not a valid Base-64 string as it contains a non-base 64 character, more "
                          "than two padding characters, or an illegal character among the padding characters.");
}

}  // namespace

std::string ToBase64(std::span<const uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing low bytes count as zero bits. The single byte 0x4D gives digits 19 and 16, hence
    // "TQ==".
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<uint8_t> FromBase64(std::string_view text) {
  std::string digits;
  digits.reserve(text.size());
  for (char c : text)
    if (!IsBlank(c)) digits += c;
  // Checked after blanks are dropped, so line breaks do not count towards the length. Empty text
  // passes and decodes to no bytes.
  if (digits.size() % 4 != 0) Malformed();

  std::size_t padding = 0;
  while (padding < digits.size() && digits[digits.size() - 1 - padding] == '=') ++padding;
  if (padding > 2) Malformed();

  std::vector<uint8_t> out;
  out.reserve(digits.size() / 4 * 3);
  const std::size_t data = digits.size() - padding;
  uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data; ++i) {
    const int8_t v = kDecode[static_cast<uint8_t>(digits[i])];
    if (v < 0) Malformed();  // also '=' anywhere but the end
    // Bits already written out are shifted off the top; unsigned overflow is well defined, and the
    // pending low bits stay intact.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // For "TQ==", 19 and 16 make acc 1232 with 12 bits; 1232 >> 4 is 77, or 0x4D. The 4 bits
      // left over are dropped without a check.
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

}  // namespace Kavra::Core
