// Carry-less multiply folding for CRC-32/MPEG-2. The message is read as one polynomial, most significant
// bit first; 128-bit blocks are folded forward by multiplying their halves with x^k mod P, several blocks
// in flight, and the last block is reduced with the table kernel. The wide form keeps eight blocks in four
// 256-bit registers, which doubles the multiplies per instruction where the CPU has them.

#include "content/crc32.h"
#include "content/crc32_impl.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KAVRA_CRC_FOLDING 1
#endif

namespace Vessa::crc32_kernels {

#if KAVRA_CRC_FOLDING

namespace {

// x^n mod P, P = x^32 + Polynomial.
constexpr uint64_t XPowModP(unsigned n) {
  uint32_t r = 1;
  for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ Crc32Mpeg2::Polynomial : r << 1;
  return r;
}

#define KAVRA_FOLD_TARGET __attribute__((target("pclmul,ssse3")))

KAVRA_FOLD_TARGET inline __m128i Reverse(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

KAVRA_FOLD_TARGET inline __m128i Load(const uint8_t* p) {
  return Reverse(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// a * x^d + b, reduced to 128 bits; k holds (x^(d+64) mod P, x^d mod P) in (high, low).
KAVRA_FOLD_TARGET inline __m128i Fold(__m128i a, __m128i b, __m128i k) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00)), b);
}

}  // namespace

bool FoldingAvailable() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3"); }

bool WideFoldingAvailable() {
  return FoldingAvailable() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
}

KAVRA_FOLD_TARGET uint32_t UpdateFolded(uint32_t crc, const uint8_t* p, size_t n) {
  if (n < 64) return UpdateSliced(crc, p, n);
  const __m128i k512 =
      _mm_set_epi64x(static_cast<long long>(XPowModP(512 + 64)), static_cast<long long>(XPowModP(512)));
  const __m128i k128 =
      _mm_set_epi64x(static_cast<long long>(XPowModP(128 + 64)), static_cast<long long>(XPowModP(128)));

  // The register enters as the top 32 bits of the first block.
  __m128i x0 = _mm_xor_si128(Load(p), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
  __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
  p += 64;
  n -= 64;
  while (n >= 64) {
    x0 = Fold(x0, Load(p), k512);
    x1 = Fold(x1, Load(p + 16), k512);
    x2 = Fold(x2, Load(p + 32), k512);
    x3 = Fold(x3, Load(p + 48), k512);
    p += 64;
    n -= 64;
  }
  x1 = Fold(x0, x1, k128);
  x2 = Fold(x1, x2, k128);
  x3 = Fold(x2, x3, k128);
  while (n >= 16) {
    x3 = Fold(x3, Load(p), k128);
    p += 16;
    n -= 16;
  }
  // The remaining 128-bit polynomial A: the register is A * x^32 mod P, which the table kernel computes
  // from a zero register over A's bytes.
  alignas(16) uint8_t block[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(block), Reverse(x3));
  crc = UpdateSliced(0, block, sizeof block);
  return UpdateSliced(crc, p, n);
}

#define KAVRA_WIDE_TARGET __attribute__((target("vpclmulqdq,pclmul,avx2")))

namespace {

KAVRA_WIDE_TARGET inline __m256i LoadWide(const uint8_t* p) {
  const __m256i reverse =
      _mm256_broadcastsi128_si256(_mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), reverse);
}

KAVRA_WIDE_TARGET inline __m256i FoldWide(__m256i a, __m256i b, __m256i k) {
  return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(a, k, 0x11), _mm256_clmulepi64_epi128(a, k, 0x00)),
                          b);
}

}  // namespace

KAVRA_WIDE_TARGET uint32_t UpdateFoldedWide(uint32_t crc, const uint8_t* p, size_t n) {
  if (n < 256) return UpdateFolded(crc, p, n);
  const __m256i k1024 =
      _mm256_set_epi64x(static_cast<long long>(XPowModP(1024 + 64)), static_cast<long long>(XPowModP(1024)),
                        static_cast<long long>(XPowModP(1024 + 64)), static_cast<long long>(XPowModP(1024)));
  const __m128i k128 =
      _mm_set_epi64x(static_cast<long long>(XPowModP(128 + 64)), static_cast<long long>(XPowModP(128)));

  // Register i holds blocks 2i (low lane) and 2i + 1 of each 128-byte stretch.
  __m256i y0 = _mm256_xor_si256(LoadWide(p), _mm256_set_epi32(0, 0, 0, 0, static_cast<int>(crc), 0, 0, 0));
  __m256i y1 = LoadWide(p + 32), y2 = LoadWide(p + 64), y3 = LoadWide(p + 96);
  p += 128;
  n -= 128;
  while (n >= 128) {
    y0 = FoldWide(y0, LoadWide(p), k1024);
    y1 = FoldWide(y1, LoadWide(p + 32), k1024);
    y2 = FoldWide(y2, LoadWide(p + 64), k1024);
    y3 = FoldWide(y3, LoadWide(p + 96), k1024);
    p += 128;
    n -= 128;
  }
  __m128i x = _mm256_castsi256_si128(y0);
  for (__m128i next : {_mm256_extracti128_si256(y0, 1), _mm256_castsi256_si128(y1), _mm256_extracti128_si256(y1, 1),
                       _mm256_castsi256_si128(y2), _mm256_extracti128_si256(y2, 1), _mm256_castsi256_si128(y3),
                       _mm256_extracti128_si256(y3, 1)})
    x = Fold(x, next, k128);
  while (n >= 16) {
    x = Fold(x, Load(p), k128);
    p += 16;
    n -= 16;
  }
  alignas(16) uint8_t block[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(block), Reverse(x));
  crc = UpdateSliced(0, block, sizeof block);
  return UpdateSliced(crc, p, n);
}

#else

bool FoldingAvailable() { return false; }
uint32_t UpdateFolded(uint32_t crc, const uint8_t* p, size_t n) { return UpdateSliced(crc, p, n); }
bool WideFoldingAvailable() { return false; }
uint32_t UpdateFoldedWide(uint32_t crc, const uint8_t* p, size_t n) { return UpdateSliced(crc, p, n); }

#endif

}  // namespace Vessa::crc32_kernels
