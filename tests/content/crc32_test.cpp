/*
 * Checks the CRC-32/MPEG-2 code against a slow reference that works one bit at a time. The
 * expected values come either from fixed constants or from that reference, and the same inputs
 * then go through the one-shot call, the streaming object and the kernels this CPU can run. The
 * random data is seeded, so a failing length or offset can be reproduced. A kernel takes the
 * current register and returns the next one without a final XOR, which is what lets results be
 * chained across chunks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "content/crc32.h"
#include "content/crc32_impl.h"
#include "content/verify_helper.h"

namespace {

using Vessa::Crc32Mpeg2;
namespace kernels = Vessa::crc32_kernels;

// The definition, one bit at a time.
uint32_t BitwiseCrc(uint32_t crc, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    // The byte enters at the top of the register because this CRC is not reflected, so the most
    // significant bit is processed first.
    crc ^= uint32_t{data[i]} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

using Kernel = uint32_t (*)(uint32_t, const uint8_t*, size_t);

// The table kernel and whichever folding kernels this CPU runs.
std::vector<std::pair<const char*, Kernel>> Kernels() {
  // The table kernel has no availability check, so the list is never empty and the loops over it
  // always compare something.
  std::vector<std::pair<const char*, Kernel>> list = {{"sliced", kernels::UpdateSliced}};
  if (kernels::FoldingAvailable()) list.emplace_back("folded", kernels::UpdateFolded);
  if (kernels::WideFoldingAvailable()) list.emplace_back("wide", kernels::UpdateFoldedWide);
  return list;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

TEST(Crc32, CatalogueVectorsInDecimal) {
  EXPECT_EQ(Crc32Mpeg2::Compute(std::string_view()), 4294967295u);
  EXPECT_EQ(Crc32Mpeg2::Compute("123456789"), 58124007u);
  // Ties the decimal and hexadecimal spellings together: 0x0376 * 65536 + 0xE6E7 = 58064896 +
  // 59111 = 58124007.
  EXPECT_EQ(58124007u, 0x0376E6E7u);
  EXPECT_EQ(Vessa::VerifyHelper::GetCRC32({}), 0xFFFFFFFFu);
  // No reflection and no final XOR: one zero byte gives table[255] XOR 0xFFFFFF00.
  const uint8_t zero = 0;
  EXPECT_EQ(Crc32Mpeg2::Compute({&zero, 1}), BitwiseCrc(0xFFFFFFFFu, &zero, 1));
  EXPECT_EQ(Crc32Mpeg2::Compute({&zero, 1}), 0x4E08BFB4u);
}

TEST(Crc32, TableEntriesFollowThePolynomial) {
  const auto& table = Vessa::VerifyHelper::CRCTable;
  EXPECT_EQ(table[0], 0u);
  // Byte 1 starts as 0x01000000. Seven shifts bring it to 0x80000000, and the eighth pushes that
  // bit out and leaves the polynomial alone.
  EXPECT_EQ(table[1], 0x04C11DB7u);
  for (uint32_t i = 0; i < 256; ++i) {
    const uint8_t byte = static_cast<uint8_t>(i);
    EXPECT_EQ(table[i], BitwiseCrc(0, &byte, 1)) << i;
  }
}

TEST(Crc32, LargeRandomBufferMatchesBitwiseReference) {
  // The 13 extra bytes make the length no multiple of 16 or of a larger power of two, so block
  // kernels must also handle a tail.
  const std::vector<uint8_t> data = RandomBytes((1u << 20) + 13, 20240611);
  const uint32_t expected = BitwiseCrc(0xFFFFFFFFu, data.data(), data.size());
  EXPECT_EQ(Crc32Mpeg2::Compute(data), expected);
  for (const auto& [name, kernel] : Kernels())
    EXPECT_EQ(kernel(0xFFFFFFFFu, data.data(), data.size()), expected) << name;
}

// Every length around the block boundaries, from unaligned starts and arbitrary registers, in every kernel.
TEST(Crc32, KernelsAgreeOnEveryShortLengthAndAlignment) {
  const std::vector<uint8_t> data = RandomBytes(600, 7);
  std::mt19937 rng(11);
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t size = 0; size + offset <= 600; ++size) {
      // One register is drawn per length and shared by the reference and the kernels. Starting
      // from values other than 0xFFFFFFFF proves that a kernel can continue an earlier chunk.
      const uint32_t start = static_cast<uint32_t>(rng());
      const uint8_t* p = data.data() + offset;
      const uint32_t expected = BitwiseCrc(start, p, size);
      for (const auto& [name, kernel] : Kernels())
        ASSERT_EQ(kernel(start, p, size), expected) << name << " offset " << offset << " size " << size;
      ASSERT_EQ(Crc32Mpeg2::Update(start, {p, size}), expected);
    }
  }
}

TEST(Crc32, StreamingInOddChunksEqualsOneShot) {
  const std::vector<uint8_t> data = RandomBytes(300000, 99);
  const uint32_t oneShot = Crc32Mpeg2::Compute(data);
  // The sizes sit just beside powers of two. The min below clips the last piece: with chunk 7,
  // 42857 full chunks cover 299999 bytes and one byte remains.
  for (size_t chunk : {size_t{1}, size_t{3}, size_t{7}, size_t{15}, size_t{17}, size_t{63}, size_t{65}, size_t{1000},
                       size_t{4097}, size_t{65537}}) {
    Crc32Mpeg2 crc;
    for (size_t at = 0; at < data.size(); at += chunk)
      crc.Update(std::span<const uint8_t>(data).subspan(at, std::min(chunk, data.size() - at)));
    EXPECT_EQ(crc.Value(), oneShot) << "chunk " << chunk;
  }
  // Uneven chunk sizes, and reuse after Reset.
  Crc32Mpeg2 crc;
  crc.Update("garbage");
  crc.Reset();
  std::mt19937 rng(5);
  for (size_t at = 0; at < data.size();) {
    // The draw ranges from 0 to 300, so empty updates occur too and must leave the register as it
    // was.
    const size_t n = std::min<size_t>(rng() % 301, data.size() - at);
    crc.Update(std::span<const uint8_t>(data).subspan(at, n));
    at += n;
  }
  EXPECT_EQ(crc.Value(), oneShot);
}

}  // namespace
