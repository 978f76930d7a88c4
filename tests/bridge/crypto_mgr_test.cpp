/*
 * Checks the AES calls, their text forms, Base64 and the UTF-8 helpers against published vectors,
 * a reference encryption and literal results. The two failure styles are kept apart: the byte
 * calls log one error and return an empty result, while malformed Base64 given to DecryptStr
 * throws. The failure tests therefore capture the log or catch the exception, and each capture is
 * scoped so that entries from one call aren't counted for another.
 */
#include "bridge/crypto_mgr.h"

#include <gtest/gtest.h>

#include "bridge/aes_reference.h"
#include "bridge/base64.h"
#include "bridge/test_support.h"
#include "bridge/utf8_text.h"

namespace {

using Kavra::Core::CipherMode;
using Kavra::Core::CryptoMgr;
using Kavra::Core::PaddingMode;
using KavraTest::CountContaining;
using KavraTest::RandomBytes;
using KavraTest::ReferenceEncrypt;
using KavraTest::Thrown;

// Takes two digits at a time, so "69c4" becomes 0x69, 0xC4. An odd last digit is dropped without
// notice, and a pair such as "zz" makes std::stoi throw, so literals need an even number of hex
// digits.
std::vector<uint8_t> Hex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// FIPS-197 appendix C: one block under 128-, 192- and 256-bit keys, both directions.
TEST(CryptoMgrTest, KnownAnswerVectors) {
  // The key's length alone selects the variant: 32, 48 or 64 hex digits are 16, 24 or 32 bytes.
  struct Vector {
    const char* key;
    const char* cipher;
  };
  const std::vector<Vector> vectors = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  // Exactly one block of 16 bytes, which is why the calls can go without padding and the output
  // has the same length.
  const auto plain = Hex("00112233445566778899aabbccddeeff");
  for (const Vector& v : vectors) {
    SCOPED_TRACE(v.key);
    const auto key = Hex(v.key);
    EXPECT_EQ(CryptoMgr::AesEncrypt(plain, key, CipherMode::ECB, PaddingMode::None), Hex(v.cipher));
    EXPECT_EQ(CryptoMgr::AesDecrypt(Hex(v.cipher), key, CipherMode::ECB, PaddingMode::None), plain);
  }
}

TEST(CryptoMgrTest, Pkcs7AgreesWithReferenceOverBlockEdges) {
  // 24 characters, so this test runs with a 192-bit key.
  const std::string key = "0123456789abcdefGHIJKLMN";
  // The sizes lie on and beside the block edges. PKCS7 always adds at least one byte, so 15 bytes
  // give 16, but 16 give 32 with a whole block of padding, and empty input gives 16.
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u}) {
    SCOPED_TRACE(size);
    const auto plain = RandomBytes(size, static_cast<uint32_t>(size) + 1);
    const auto cipher = CryptoMgr::AesEncrypt(plain, key, CipherMode::ECB, PaddingMode::PKCS7);
    EXPECT_EQ(cipher, ReferenceEncrypt(plain, key));
    EXPECT_EQ(CryptoMgr::AesDecrypt(cipher, key, CipherMode::ECB, PaddingMode::PKCS7), plain);
  }
}

TEST(CryptoMgrTest, OffsetAndLengthSelectTheTransformedRange) {
  const auto key = Bytes("0123456789abcdef");
  const auto data = RandomBytes(64, 3);
  // Skips the first block and encrypts the next two. ECB treats blocks independently, so the
  // result must equal bytes 16 to 47 of the whole encryption. This holds because the range is
  // block-aligned and nothing is padded.
  const auto middle = CryptoMgr::AesEncrypt(data, key, 16, 32, CipherMode::ECB, PaddingMode::None);
  const auto whole = CryptoMgr::AesEncrypt(data, key, CipherMode::ECB, PaddingMode::None);
  EXPECT_EQ(middle, std::vector<uint8_t>(whole.begin() + 16, whole.begin() + 48));
  // The offset counts in the ciphertext here; without padding it falls on the same bytes of the
  // plain data.
  EXPECT_EQ(CryptoMgr::AesDecrypt(whole, key, 16, 32, CipherMode::ECB, PaddingMode::None),
            std::vector<uint8_t>(data.begin() + 16, data.begin() + 48));
}

// Every failure is logged once and gives the empty result; nothing throws.
TEST(CryptoMgrTest, FailuresAreLoggedAndGiveTheEmptyResult) {
  const auto key = Bytes("0123456789abcdef");
  const auto good = CryptoMgr::AesEncrypt(Bytes("hello"), key, CipherMode::ECB, PaddingMode::PKCS7);
  // "hello" pads to a single block, so changing its last byte spoils the whole decrypted block,
  // padding included. Key and text are fixed, so the outcome is the same on every run.
  auto badPadding = good;
  badPadding.back() ^= 0x5A;  // the last block decrypts to noise
  struct Case {
    const char* name;
    // Held back as a function so that the call runs inside the loop, where its log is captured.
    std::function<std::vector<uint8_t>()> call;
    const char* logged;
  };
  // Rows are meant to be wrong in one respect only: the CBC and Zeros rows use a valid key and a
  // full block. Empty ciphertext fails under PKCS7 because padded output is never shorter than one
  // block. In the range row, 16 + 32 reaches 48 in 32 bytes of data.
  const std::vector<Case> cases = {
      {"key of 17 bytes",
       [&] {
         return CryptoMgr::AesEncrypt(Bytes("abc"), Bytes("0123456789abcdefg"), CipherMode::ECB, PaddingMode::PKCS7);
       },
       "CryptographicException: Specified key is not a valid size for this algorithm."},
      {"empty key",
       [&] { return CryptoMgr::AesDecrypt(good, std::string_view(), CipherMode::ECB, PaddingMode::PKCS7); },
       "Specified key is not a valid size for this algorithm."},
      {"partial block without padding",
       [&] { return CryptoMgr::AesEncrypt(RandomBytes(20, 1), key, CipherMode::ECB, PaddingMode::None); },
       "The input data is not a complete block."},
      {"partial block to decrypt",
       [&] { return CryptoMgr::AesDecrypt(RandomBytes(20, 1), key, CipherMode::ECB, PaddingMode::PKCS7); },
       "The input data is not a complete block."},
      {"bad padding", [&] { return CryptoMgr::AesDecrypt(badPadding, key, CipherMode::ECB, PaddingMode::PKCS7); },
       "Padding is invalid and cannot be removed."},
      {"nothing to unpad",
       [&] { return CryptoMgr::AesDecrypt(std::vector<uint8_t>(), key, CipherMode::ECB, PaddingMode::PKCS7); },
       "Padding is invalid and cannot be removed."},
      {"range past the end",
       [&] { return CryptoMgr::AesEncrypt(RandomBytes(32, 1), key, 16, 32, CipherMode::ECB, PaddingMode::None); },
       "System.ArgumentException: Offset and length were out of bounds"},
      {"other cipher mode",
       [&] { return CryptoMgr::AesEncrypt(RandomBytes(16, 1), key, CipherMode::CBC, PaddingMode::None); },
       "Specified cipher mode is not valid for this algorithm."},
      {"other padding mode",
       [&] { return CryptoMgr::AesEncrypt(RandomBytes(16, 1), key, CipherMode::ECB, PaddingMode::Zeros); },
       "Specified padding mode is not valid for this algorithm."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::ScopedLogCapture log;
    EXPECT_TRUE(c.call().empty());
    // Exactly one entry is required, and the check must stop the test here because the lines below
    // index entry 0.
    ASSERT_EQ(log->Entries().size(), 1u);
    EXPECT_EQ(log->Entries()[0].type, Engine::LogType::Error);
    EXPECT_EQ(CountContaining(*log, c.logged), 1) << log->Texts()[0];
  }
}

TEST(CryptoMgrTest, TextFormsRoundTripAndFailAsDefined) {
  const std::string key = "0123456789abcdef";
  const std::string value = "热更新 payload ✓";
  const std::string encrypted = CryptoMgr::EncryptStr(value, key);
  // Fixes the stored form: the text's UTF-8 bytes, encrypted and then written as Base64. A round
  // trip alone would not notice a change to it.
  EXPECT_EQ(Kavra::Core::FromBase64(encrypted), ReferenceEncrypt(Bytes(value), key));
  EXPECT_EQ(CryptoMgr::DecryptStr(encrypted, key), value);

  {
    Engine::ScopedLogCapture log;
    EXPECT_EQ(CryptoMgr::DecryptStr(encrypted, "fedcba9876543210"), "");  // wrong key: padding fails
    EXPECT_EQ(CountContaining(*log, "Padding is invalid"), 1);
  }
  // In turn: a length that isn't a multiple of four, padding inside a group, too much padding,
  // characters outside the alphabet, and a control character after a valid group.
  for (const char* malformed : {"abc", "ab=c", "a===", "@@@@", "QUJD\x01"}) {
    SCOPED_TRACE(malformed);
    const Engine::Exception e = Thrown([&] { CryptoMgr::DecryptStr(malformed, key); });
    EXPECT_EQ(e.Type(), "System.FormatException");
  }
}

TEST(CryptoMgrTest, Base64Forms) {
  struct Case {
    std::string plain;
    std::string text;
  };
  // One byte left over gives two padding signs and two bytes give one. The bytes FB FF split into
  // the six-bit values 62, 63 and 60, which brings in both "+" and "/".
  const std::vector<Case> cases = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                                   {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xFB\xFF", "+/8="}};
  for (const Case& c : cases) {
    EXPECT_EQ(Kavra::Core::ToBase64(Bytes(c.plain)), c.text);
    EXPECT_EQ(Kavra::Core::FromBase64(c.text), Bytes(c.plain));
  }
  EXPECT_EQ(Kavra::Core::FromBase64(" Zm9v\r\nYg==\t"), Bytes("foob"));  // blanks and line breaks are skipped
}

TEST(CryptoMgrTest, TextLengthsCountAsTheRuntimeDoes) {
  struct Case {
    std::string text;
    std::size_t units;
    std::string valid;
  };
  // Units are UTF-16 units, not bytes or characters: the two Chinese characters take six bytes but
  // count 2, and the emoji is one character but counts 2 as a surrogate pair. Each replacement
  // character counts 1, so the count for malformed text matches the repaired text beside it.
  const std::vector<Case> cases = {
      {"abc", 3, "abc"},
      {"密钥", 2, "密钥"},
      {"😀", 2, "😀"},
      {"a\xFFz", 3, "a\xEF\xBF\xBDz"},
      {"\xE5\xAF", 1, "\xEF\xBF\xBD"},                              // truncated sequence: one replacement
      {"\xC0\xAF", 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong form
      {"\xED\xA0\x80", 3, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kavra::Core::Utf16Length(c.text), c.units) << c.text;
    EXPECT_EQ(Kavra::Core::ToValidUtf8(c.text), c.valid) << c.text;
  }
}

}  // namespace
