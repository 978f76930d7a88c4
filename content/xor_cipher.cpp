/*
 * Applies a repeating key to data by XOR, in blocks of kBlock bytes. The constructor lays the key
 * out repeatedly in a pattern, and Apply turns a file offset into a phase within the key and calls
 * the kernel chosen for the processor. The kernels rely on phase staying below the key length,
 * which keeps each block read inside the pattern. Key text passes through Utf16Units first, so the
 * key length counts UTF-16 units, not UTF-8 bytes.
 */
#include "content/xor_cipher.h"

#include <cstring>

#include "content/xor_cipher_impl.h"
#include "engine/exception.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Defined on x86 only; elsewhere the #if below sees 0 and picks the stubs that forward to the
// portable kernel.
#define KAVRA_XOR_AVX2 1
#endif

namespace Vessa {

namespace xor_kernels {

void ApplyPortable(uint8_t* data, size_t size, const uint8_t* pattern, size_t length, size_t phase) {
  // How far the phase moves per block. For length 5 it is 128 % 5 = 3, so phase 4 goes to 7 and
  // wraps to 2. Both terms are below length, so one subtraction is enough.
  const size_t step = kBlock % length;
  while (size >= kBlock) {
    const uint8_t* key = pattern + phase;
    for (size_t i = 0; i < kBlock; i += 8) {
      uint64_t a, b;
      // memcpy permits loads and stores at unaligned addresses, which neither data nor key + i can
      // rule out.
      std::memcpy(&a, data + i, 8);
      std::memcpy(&b, key + i, 8);
      a ^= b;
      std::memcpy(data + i, &a, 8);
    }
    data += kBlock;
    size -= kBlock;
    phase += step;
    if (phase >= length) phase -= length;
  }
  // Fewer than kBlock bytes are left, so the key index needs no wrap: the pattern covers a full
  // block from any phase.
  const uint8_t* key = pattern + phase;
  for (size_t i = 0; i < size; ++i) data[i] ^= key[i];
}

#if KAVRA_XOR_AVX2

bool Avx2Available() { return __builtin_cpu_supports("avx2"); }

// Only this function is compiled for AVX2, so it may run only after Avx2Available returned true.
__attribute__((target("avx2"))) void ApplyAvx2(uint8_t* data, size_t size, const uint8_t* pattern, size_t length,
                                               size_t phase) {
  static_assert(kBlock == 128);
  // Bring the data to a 32-byte boundary first: unaligned stores that split cache lines cost more than
  // unaligned loads from the small, cache-resident pattern.
  if (size >= 2 * kBlock) {
    // Bytes up to the next boundary: an address with remainder 8 gives 24, an aligned one 0. At
    // most 31, so the pattern covers them.
    const size_t head = (32 - reinterpret_cast<uintptr_t>(data) % 32) % 32;
    for (size_t i = 0; i < head; ++i) data[i] ^= pattern[phase + i];
    data += head;
    size -= head;
    // A full modulo, since head can exceed the key length several times: phase 4, head 24 and
    // length 5 give 28 % 5 = 3.
    phase = (phase + head) % length;
  }
  const size_t step = kBlock % length;
  while (size >= kBlock) {
    const auto* key = reinterpret_cast<const __m256i*>(pattern + phase);
    auto* out = reinterpret_cast<__m256i*>(data);
    const __m256i a0 = _mm256_xor_si256(_mm256_loadu_si256(out + 0), _mm256_loadu_si256(key + 0));
    const __m256i a1 = _mm256_xor_si256(_mm256_loadu_si256(out + 1), _mm256_loadu_si256(key + 1));
    const __m256i a2 = _mm256_xor_si256(_mm256_loadu_si256(out + 2), _mm256_loadu_si256(key + 2));
    const __m256i a3 = _mm256_xor_si256(_mm256_loadu_si256(out + 3), _mm256_loadu_si256(key + 3));
    _mm256_storeu_si256(out + 0, a0);
    _mm256_storeu_si256(out + 1, a1);
    _mm256_storeu_si256(out + 2, a2);
    _mm256_storeu_si256(out + 3, a3);
    data += kBlock;
    size -= kBlock;
    phase += step;
    if (phase >= length) phase -= length;
  }
  // Finishes the last 0 to 127 bytes with the current phase, so the key continues without a break.
  ApplyPortable(data, size, pattern, length, phase);
}

#else

bool Avx2Available() { return false; }
void ApplyAvx2(uint8_t* data, size_t size, const uint8_t* pattern, size_t length, size_t phase) {
  ApplyPortable(data, size, pattern, length, phase);
}

#endif

}  // namespace xor_kernels

XorCipher::XorCipher(std::u16string_view keyUnits) : length_(keyUnits.size()) {
  if (length_ == 0) throw Engine::Exception::Argument("The package key is empty; an empty key means no encryption.");
  // The extra block lets a read of kBlock bytes start at any phase: a 3-unit key gives 131 bytes,
  // and phase 2 reads up to index 129.
  pattern_.resize(length_ + xor_kernels::kBlock);
  // Only the low byte of a unit counts: U+4E2D contributes 0x2D.
  for (size_t i = 0; i < pattern_.size(); ++i) pattern_[i] = static_cast<uint8_t>(keyUnits[i % length_] & 0xFF);
}

XorCipher XorCipher::FromText(std::string_view utf8Key) { return XorCipher(Utf16Units(utf8Key)); }

void XorCipher::Apply(std::span<uint8_t> data, uint64_t offset) const {
  // Chosen once, on the first call, and shared by all ciphers.
  static const xor_kernels::Kernel kernel =
      xor_kernels::Avx2Available() ? xor_kernels::ApplyAvx2 : xor_kernels::ApplyPortable;
  if (data.empty()) return;
  // Offset 10 with a key of length 4 starts at phase 2, so pieces of a file join up as if
  // processed in one go.
  kernel(data.data(), data.size(), pattern_.data(), length_, static_cast<size_t>(offset % length_));
}

std::optional<XorCipher> PackageCipher(const std::optional<std::string>& secretKey) {
  // An empty key must be caught here, because the constructor would throw for it.
  if (!secretKey || secretKey->empty()) return std::nullopt;
  return XorCipher::FromText(*secretKey);
}

std::u16string Utf16Units(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // Checks the bound before reading, so a sequence cut off at the end of the text counts as
  // malformed.
  const auto continuation = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b0 = byte(i);
    // The defaults for malformed input: one byte consumed, one U+FFFD written. The branches below
    // replace them only for a valid sequence.
    char32_t cp = 0xFFFD;
    size_t used = 1;
    if (b0 < 0x80) {
      cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF && continuation(i + 1)) {
      cp = ((b0 & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
      used = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
      const char32_t c = ((b0 & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
      // Refuses overlong forms and surrogates. Then used stays 1 and the following bytes fail on
      // their own: ED A0 80 gives three U+FFFD.
      if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) cp = c, used = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
      const char32_t c =
          ((b0 & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) | (byte(i + 3) & 0x3Fu);
      if (c >= 0x10000 && c <= 0x10FFFF) cp = c, used = 4;
    }
    if (cp >= 0x10000) {
      // Above U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, whose upper bits give D83D
      // and lower ten bits DE00. Such a character adds two key units.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += used;
  }
  return out;
}

}  // namespace Vessa
