#include "bridge/utf8_text.h"

#include <cstdint>

namespace Kavra::Core {
namespace {

struct Sequence {
  std::size_t length;  // bytes consumed
  bool valid;
};

// The well-formed sequence at text[i], or the maximal malformed prefix there (which decodes to one
// replacement character). Overlong forms, surrogates and values above U+10FFFF are malformed.
Sequence ReadSequence(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b0 = byte(i);
  if (b0 < 0x80) return {1, true};
  std::size_t expected = 0;
  uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    expected = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    expected = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    expected = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t k = 1;
  for (; k < expected && i + k < text.size(); ++k) {
    const uint8_t b = byte(i + k);
    const bool ok = k == 1 ? (b >= low && b <= high) : (b & 0xC0) == 0x80;
    if (!ok) return {k, false};
  }
  return {k, k == expected};
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const Sequence s = ReadSequence(utf8, i);
    units += s.valid && s.length == 4 ? 2 : 1;
    i += s.length;
  }
  return units;
}

std::string ToValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Sequence s = ReadSequence(bytes, i);
    if (s.valid)
      out.append(bytes.substr(i, s.length));
    else
      out += "\xEF\xBF\xBD";
    i += s.length;
  }
  return out;
}

}  // namespace Kavra::Core
