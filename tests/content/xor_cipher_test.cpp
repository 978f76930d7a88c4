/*
 * Checks a cipher that XORs data with a repeating key, where each UTF-16 unit of the key counts by
 * its low byte. A plain byte loop gives the expected result, and both the public Apply and the
 * block kernels beneath it are compared with that loop over many sizes and positions. The other
 * tests cover undoing the cipher, working in pieces, turning text into key bytes, and a key that
 * is missing or empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "content/xor_cipher.h"
#include "content/xor_cipher_impl.h"
#include "engine/exception.h"

namespace {

using Vessa::XorCipher;
namespace kernels = Vessa::xor_kernels;

// Byte i of the file XOR the low 8 bits of key unit (i mod key length).
void ReferenceXor(std::vector<uint8_t>& data, size_t first, size_t size, const std::u16string& key, uint64_t offset) {
  // The position in the file selects the key unit, not the position in the buffer. With a key of 3
  // units and offset 5, the first byte uses unit 5 % 3 = 2 and the next one unit 0.
  for (size_t i = 0; i < size; ++i) data[first + i] ^= static_cast<uint8_t>(key[(offset + i) % key.size()] & 0xFF);
}

std::u16string RandomKey(size_t length, std::mt19937& rng) {
  std::u16string key(length, u'\0');
  for (auto& unit : key) unit = static_cast<char16_t>(rng());  // units above 255 count by their low byte
  return key;
}

std::vector<uint8_t> RandomBytes(size_t size, std::mt19937& rng) {
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// Every kernel against the byte loop: key lengths around the block size, odd lengths, unaligned starts and
// file offsets that put the key at any phase.
TEST(XorCipher, MatchesByteLoopForAnyKeyLengthLengthAndOffset) {
  std::mt19937 rng(42);
  std::vector<kernels::Kernel> kernelList = {kernels::ApplyPortable};
  // The AVX2 kernel is called directly just where it is available. Elsewhere the test still covers
  // the portable kernel and Apply.
  if (kernels::Avx2Available()) kernelList.push_back(kernels::ApplyAvx2);
  for (size_t keyLength : {1, 2, 3, 7, 16, 31, 32, 33, 127, 128, 129, 300}) {
    const std::u16string key = RandomKey(keyLength, rng);
    const XorCipher cipher(key);
    for (size_t size : {0, 1, 15, 31, 127, 128, 129, 255, 257, 1000, 4099}) {
      // The shift binds tighter than the OR, so the last offset is 2^40 + 3, which does not fit in
      // 32 bits.
      for (uint64_t offset : {uint64_t{0}, uint64_t{1}, uint64_t{5}, uint64_t{127}, uint64_t{1} << 40 | 3}) {
        for (size_t misalign : {0, 1, 7}) {
          // The buffer has one byte beyond the processed range, and `misalign` bytes before it.
          // The whole buffers are compared, so a write outside the range is noticed too.
          const std::vector<uint8_t> original = RandomBytes(size + misalign + 1, rng);
          std::vector<uint8_t> expected = original;
          ReferenceXor(expected, misalign, size, key, offset);

          std::vector<uint8_t> viaApply = original;
          cipher.Apply(std::span<uint8_t>(viaApply).subspan(misalign, size), offset);
          ASSERT_EQ(viaApply, expected) << "key " << keyLength << " size " << size << " offset " << offset;

          for (kernels::Kernel kernel : kernelList) {
            std::vector<uint8_t> viaKernel = original;
            // A kernel takes the starting position within the key, already reduced by the key
            // length, whereas Apply takes the file offset.
            kernel(viaKernel.data() + misalign, size, cipher.KeyBytes().data(), keyLength,
                   static_cast<size_t>(offset % keyLength));
            ASSERT_EQ(viaKernel, expected) << "kernel, key " << keyLength << " size " << size;
          }
        }
      }
    }
  }
}

TEST(XorCipher, IsItsOwnInverseAndMayRunInPieces) {
  std::mt19937 rng(3);
  const XorCipher cipher(u"k\u1234ey!");
  const std::vector<uint8_t> plain = RandomBytes(10007, rng);
  std::vector<uint8_t> whole = plain;
  cipher.Apply(whole);
  EXPECT_NE(whole, plain);

  std::vector<uint8_t> pieces = plain;
  for (size_t at = 0; at < pieces.size();) {
    // Pieces are 1 to 400 bytes long, cut short at the end. Each passes its own start as the
    // offset; without it every piece would begin again at the first key unit.
    const size_t n = std::min<size_t>(1 + rng() % 400, pieces.size() - at);
    cipher.Apply(std::span<uint8_t>(pieces).subspan(at, n), at);
    at += n;
  }
  EXPECT_EQ(pieces, whole);

  cipher.Apply(whole);
  EXPECT_EQ(whole, plain);
}

TEST(XorCipher, KeyBytesAreTheLowBytesOfUtf16Units) {
  struct Case {
    std::string text;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"abc", {'a', 'b', 'c'}},
      {"\xE1\x88\xB4", {0x34}},            // U+1234 counts by its low byte
      {"\xC3\xBF\xC4\x80", {0xFF, 0x00}},  // U+00FF, U+0100
      {"\xF0\x9F\x98\x80", {0x3D, 0x00}},  // U+1F600 is two units, D83D and DE00
      {"a\xFF"
       "b",
       {'a', 0xFD, 'b'}},  // a malformed byte reads as U+FFFD
  };
  for (const Case& c : cases) {
    const XorCipher cipher = XorCipher::FromText(c.text);
    EXPECT_EQ(std::vector<uint8_t>(cipher.KeyBytes().begin(), cipher.KeyBytes().end()), c.bytes) << c.text;
  }
  // One character: every byte XOR that character's low byte.
  std::vector<uint8_t> data = {0x00, 0x34, 0xFF, 0x12};
  XorCipher(u"\u1234").Apply(data);
  // Worked through with 0x34: 0x00 becomes 0x34, 0x34 cancels to 0x00, 0xFF gives 0xCB and 0x12
  // gives 0x26.
  EXPECT_EQ(data, (std::vector<uint8_t>{0x34, 0x00, 0xCB, 0x26}));
}

TEST(XorCipher, EmptyKeyMeansNotEncrypted) {
  try {
    XorCipher cipher(u"");
    FAIL() << "an empty key was accepted";
  } catch (const Engine::Exception& e) {
    EXPECT_EQ(e.Type(), "System.ArgumentException");
  }
  // The constructor throws on a key with no units, but PackageCipher returns no cipher for both an
  // absent and an empty text, so its callers must check the optional before using it.
  EXPECT_FALSE(Vessa::PackageCipher(std::nullopt).has_value());
  EXPECT_FALSE(Vessa::PackageCipher(std::string()).has_value());
  ASSERT_TRUE(Vessa::PackageCipher(std::string("key")).has_value());
  EXPECT_EQ(Vessa::PackageCipher(std::string("key"))->KeyLength(), 3u);
}

}  // namespace
