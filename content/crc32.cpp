/*
 * Advances a CRC register sixteen bytes at a time through tables computed at compile time, then
 * byte by byte for the last 0 to 15. The folding kernels also use this table kernel for short
 * inputs and their final reduction.
 */
#include "content/crc32.h"

#include "content/crc32_impl.h"

namespace Vessa {

namespace crc32_kernels {
namespace {

using Tables = std::array<std::array<uint32_t, 256>, 16>;

// tables[k][v]: the register contribution of byte v followed by k zero bytes.
constexpr Tables MakeSliceTables() {
  Tables t{};
  t[0] = Crc32Mpeg2::Table;
  // Each table appends one zero byte to the previous one. For t[1][1], t[0][1] is 0x04C11DB7:
  // 0xC11DB700 ^ t[0][4] (0x130476DC) gives 0xD219C1DC.
  for (size_t k = 1; k < 16; ++k)
    for (size_t v = 0; v < 256; ++v) t[k][v] = (t[k - 1][v] << 8) ^ t[0][t[k - 1][v] >> 24];
  return t;
}
constexpr Tables kSlices = MakeSliceTables();

inline uint32_t LoadBigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

uint32_t UpdateSliced(uint32_t crc, const uint8_t* p, size_t n) {
  const auto& t = kSlices;
  while (n >= 16) {
    // The register's 32 bits merge with the first four bytes; p[0] has fifteen bytes after it,
    // hence t[15].
    const uint32_t x = crc ^ LoadBigEndian32(p);
    crc = t[15][x >> 24] ^ t[14][(x >> 16) & 0xFF] ^ t[13][(x >> 8) & 0xFF] ^ t[12][x & 0xFF] ^ t[11][p[4]] ^
          t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
          t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
    p += 16;
    n -= 16;
  }
  while (n-- > 0) crc = t[0][(crc >> 24) ^ *p++] ^ (crc << 8);
  return crc;
}

}  // namespace crc32_kernels

uint32_t Crc32Mpeg2::Update(uint32_t state, std::span<const uint8_t> bytes) {
  using Kernel = uint32_t (*)(uint32_t, const uint8_t*, size_t);
  // Chosen once, on the first call, widest kernel first.
  static const Kernel kernel = crc32_kernels::WideFoldingAvailable() ? crc32_kernels::UpdateFoldedWide
                               : crc32_kernels::FoldingAvailable()   ? crc32_kernels::UpdateFolded
                                                                     : crc32_kernels::UpdateSliced;
  if (bytes.empty()) return state;
  return kernel(state, bytes.data(), bytes.size());
}

}  // namespace Vessa
