/*
 * Tests KStream, a seekable read stream that decrypts AES cipher text on demand, against plain
 * text followed by its padding. Most tests encrypt known bytes with the reference cipher, build a
 * stream over the result and compare what it hands out from chosen positions. Others fix the
 * exception types, messages and log lines for bad arguments, closed streams, unusable keys and
 * damaged cipher text. The boot key source and the fallback key are process-wide, so the fixture
 * resets them after each test; the record that the fallback warning was given is not reset and
 * carries over between tests.
 */
#include "bridge/k_stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <random>

#include "bridge/aes_reference.h"
#include "bridge/test_support.h"

namespace {

using Kavra::Core::KStream;
using Kavra::Core::SeekOrigin;
using KavraTest::CountContaining;
using KavraTest::RandomBytes;
using KavraTest::ReferenceEncrypt;
using KavraTest::Thrown;
using KavraTest::WithPadding;

constexpr std::string_view kKey16 = "0123456789abcdef";

// Does no range check: from + n must not exceed the size of v. A start equal to the size is fine
// when n is 0.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, int64_t from, int64_t n) {
  return {v.begin() + from, v.begin() + from + n};
}

class KStreamTest : public ::testing::Test {
 protected:
  void TearDown() override {
    KStream::SetBootKeySource(nullptr);
    KStream::ResetFallbackKey();
  }
};

// Random seek/read sequences against the plain text and its padding, over sizes around block edges.
TEST_F(KStreamTest, RandomSeeksAndReadsMatchPlainTextFollowedByPadding) {
  const std::vector<std::string_view> keys = {kKey16, "0123456789abcdefGHIJKLMN", "0123456789abcdefGHIJKLMNopqrstuv"};
  const std::vector<std::size_t> sizes = {0, 1, 15, 16, 17, 31, 32, 33, 4096 + 7, 65536 + 3};
  // Gives each pair of key and size its own data, while every run of the test uses the same data.
  uint32_t seed = 1;
  for (std::string_view key : keys) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE("key bytes " + std::to_string(key.size()) + ", plain size " + std::to_string(size));
      const auto plain = RandomBytes(size, seed++);
      const auto expected = WithPadding(plain);
      KStream stream(ReferenceEncrypt(plain, key), key);
      // Length counts the cipher bytes, so the padding belongs to the readable data and is not
      // stripped.
      ASSERT_EQ(stream.Length(), static_cast<int64_t>(expected.size()));
      EXPECT_EQ(stream.ReadToEnd(), expected);
      EXPECT_EQ(stream.Position(), stream.Length());

      // A fixed seed makes a failing operation, named by its number in the messages below, come up
      // again on the next run.
      std::mt19937 rng(seed * 7919);
      const auto len = static_cast<int64_t>(expected.size());
      int64_t pos = stream.Seek(0, SeekOrigin::Begin);
      for (int op = 0; op < 300; ++op) {
        switch (rng() % 4) {
          // The target may lie up to 39 bytes past the end, which Seek accepts.
          case 0: pos = stream.Seek(static_cast<int64_t>(rng() % (len + 40)), SeekOrigin::Begin); break;
          case 1: {
            // The range is shifted down by the position, at most 40, so the target cannot become
            // negative. At position 10 delta runs from -10 to 69; from position 40 on it runs from
            // -40 to 39.
            const int64_t delta = static_cast<int64_t>(rng() % 80) - std::min<int64_t>(pos, 40);
            pos = stream.Seek(delta, SeekOrigin::Current);
            break;
          }
          // Steps back by 0 to len bytes, so the target stays between the start and the end.
          case 2: pos = stream.Seek(-static_cast<int64_t>(rng() % (len + 1)), SeekOrigin::End); break;
          default: stream.SetPosition(pos = static_cast<int64_t>(rng() % (len + 20))); break;
        }
        ASSERT_EQ(stream.Position(), pos);
        // About one read in eight may ask for more than the whole stream; the others stay below 70
        // bytes to hit many positions within and across blocks.
        const int count = rng() % 8 == 0 ? static_cast<int>(rng() % (len + 64)) : static_cast<int>(rng() % 70);
        const int offset = static_cast<int>(rng() % 5);
        // Guard bytes around the destination catch writes outside [offset, offset + count).
        std::vector<uint8_t> buffer(static_cast<std::size_t>(offset + count) + 8, 0xA5);
        const int got = stream.Read(buffer, offset, count);
        // The count is cut at the end of the stream, and a position past the end gives 0 instead
        // of a negative number. With len 48, pos 30 and count 100 this is 18.
        const int64_t want = std::max<int64_t>(0, std::min<int64_t>(count, len - pos));
        ASSERT_EQ(got, want) << "op " << op << " at " << pos << " count " << count;
        ASSERT_EQ(Slice(buffer, offset, got), Slice(expected, pos, got)) << "op " << op;
        for (int i = 0; i < offset; ++i) ASSERT_EQ(buffer[static_cast<std::size_t>(i)], 0xA5);
        // Starts at the bytes actually delivered, not at count, so a short read must also leave
        // the unused part of the destination alone.
        for (std::size_t i = static_cast<std::size_t>(offset + got); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5);
        pos += got;
        ASSERT_EQ(stream.Position(), pos);
      }
    }
  }
}

TEST_F(KStreamTest, ReadsInsideAndAtTheEndOfShortStreams) {
  const auto plain = RandomBytes(40, 99);  // 48 cipher bytes
  const auto expected = WithPadding(plain);
  KStream stream(ReferenceEncrypt(plain, kKey16), kKey16);
  std::vector<uint8_t> buffer(100);

  stream.SetPosition(5);
  ASSERT_EQ(stream.Read(buffer, 0, 10), 10);
  EXPECT_EQ(Slice(buffer, 0, 10), Slice(expected, 5, 10));
  EXPECT_EQ(stream.Position(), 15);

  stream.SetPosition(30);
  // From 30 to 48 there are 18 bytes: the last 10 of the plain text and 8 of padding.
  ASSERT_EQ(stream.Read(buffer, 0, 100), 18);
  EXPECT_EQ(Slice(buffer, 0, 18), Slice(expected, 30, 18));
  EXPECT_EQ(stream.Position(), 48);
  EXPECT_EQ(stream.Read(buffer, 0, 100), 0);

  EXPECT_EQ(stream.Seek(10, SeekOrigin::End), 58);
  EXPECT_EQ(stream.Read(buffer, 0, 100), 0);
  // Reading past the end does not pull the position back to the length.
  EXPECT_EQ(stream.Position(), 58);
  // A negative count gives 0 here instead of an exception, unlike a negative offset, which throws.
  EXPECT_EQ(stream.Read(buffer, 0, -5), 0);
}

TEST_F(KStreamTest, UnencryptedStreamHandsOutStoredBytes) {
  const auto stored = RandomBytes(37, 5);  // not a whole number of blocks: no decryption takes place
  KStream stream(stored, kKey16);
  // A new stream starts out as encrypted; decryption has to be switched off before the first read.
  EXPECT_TRUE(stream.Encrypted());
  stream.SetEncrypted(false);
  stream.SetPosition(3);
  EXPECT_EQ(stream.ReadToEnd(), Slice(stored, 3, 34));
}

// Every seek and position error, with and without a closed stream, and what a closed stream logs.
TEST_F(KStreamTest, SeekAndPositionErrors) {
  struct Case {
    const char* name;
    bool closed;
    std::function<void(KStream&)> action;
    const char* type;
    const char* message;
    // Null when the exception's parameter name is not checked.
    const char* param;
    // How many "stream is closed" lines the action must log before it throws.
    int closedLines;
  };
  const char* kOutOfRange = "System.ArgumentOutOfRangeException";
  const char* kIo = "System.IO.IOException";
  // The cases count on a length of 48: seeking -49 from the end lands at -1, just before the
  // start. On a closed stream the order of checks shows in the log: a negative position is
  // rejected before the closed state is looked at, so it logs nothing, while the other seek and
  // position errors log one line first. Read on a closed stream throws without that line.
  const std::vector<Case> cases = {
      {"seek before begin", false, [](KStream& s) { s.Seek(-1, SeekOrigin::Begin); }, kIo,
       "offset < 0 from the beginning of stream is invalid", nullptr, 0},
      {"seek far before begin", false, [](KStream& s) { s.Seek(LLONG_MIN, SeekOrigin::Begin); }, kIo,
       "offset < 0 from the beginning of stream is invalid", nullptr, 0},
      {"seek back from current", false,
       [](KStream& s) {
         s.SetPosition(10);
         s.Seek(-100, SeekOrigin::Current);
       },
       kIo, "offset is before the stream which is invalid", nullptr, 0},
      {"seek back from end", false, [](KStream& s) { s.Seek(-49, SeekOrigin::End); }, kIo,
       "offset is before the stream which is invalid", nullptr, 0},
      {"seek whose 32-bit sum is fine but 64-bit is not", false,
       [](KStream& s) {
         s.SetPosition(10);
         // The low 32 bits of this offset are 5, so a sum cut to 32 bits would give a valid 15.
         // The full sum is -4294967281, which must be refused.
         s.Seek(-(int64_t{1} << 32) + 5, SeekOrigin::Current);
       },
       kIo, "offset is before the stream which is invalid", nullptr, 0},
      {"seek whose 32-bit sum wraps", false,
       [](KStream& s) {
         s.SetPosition(10);
         // 10 + 2147483647 does not fit in 32 bits and wraps to -2147483639, so the error speaks
         // of a place before the stream although the target lies far beyond it.
         s.Seek(INT32_MAX, SeekOrigin::Current);
       },
       kIo, "offset is before the stream which is invalid", nullptr, 0},
      {"seek offset too large", false, [](KStream& s) { s.Seek(int64_t{INT32_MAX} + 1, SeekOrigin::Begin); },
       kOutOfRange, "offset > stream length is invalid", "offset", 0},
      {"seek origin unknown", false, [](KStream& s) { s.Seek(0, static_cast<SeekOrigin>(3)); },
       "System.ArgumentException", "invalid seek origin", nullptr, 0},
      {"position negative", false, [](KStream& s) { s.SetPosition(-1); }, kOutOfRange, "value < 0 is invalid", "value",
       0},
      {"position too large", false, [](KStream& s) { s.SetPosition(int64_t{INT32_MAX} + 1); }, kOutOfRange,
       "value > stream length is invalid", "value", 0},
      {"set length", false, [](KStream& s) { s.SetLength(10); }, "System.NotImplementedException",
       "The method or operation is not implemented.", nullptr, 0},
      {"write", false,
       [](KStream& s) {
         uint8_t b[1]{};
         s.Write(b, 0, 1);
       },
       "System.NotSupportedException", "KStream does not support write method!", nullptr, 0},
      {"closed: position negative is checked first", true, [](KStream& s) { s.SetPosition(-1); }, kOutOfRange,
       "value < 0 is invalid", "value", 0},
      {"closed: position too large", true, [](KStream& s) { s.SetPosition(int64_t{INT32_MAX} + 1); }, kOutOfRange,
       "value > stream length is invalid", "value", 1},
      {"closed: seek before begin", true, [](KStream& s) { s.Seek(-1, SeekOrigin::Begin); }, kIo,
       "offset < 0 from the beginning of stream is invalid", nullptr, 1},
      {"closed: seek offset too large", true, [](KStream& s) { s.Seek(int64_t{INT32_MAX} + 1, SeekOrigin::End); },
       kOutOfRange, "offset > stream length is invalid", "offset", 1},
      {"closed: read", true,
       [](KStream& s) {
         std::vector<uint8_t> b(4);
         s.Read(b, 0, 4);
       },
       "System.ObjectDisposedException", "Cannot access a closed Stream.", nullptr, 0},
      {"closed: read at the end", true,
       [](KStream& s) {
         // The one log line of this case comes from this call, which still works on a closed
         // stream. The read then throws even though no bytes are left to deliver.
         s.SetPosition(48);
         std::vector<uint8_t> b(4);
         s.Read(b, 0, 4);
       },
       "System.ObjectDisposedException", "Cannot access a closed Stream.", nullptr, 1},
      {"read past the destination", false,
       [](KStream& s) {
         std::vector<uint8_t> b(10);
         // 4 + 7 = 11 exceeds the 10 bytes of the destination.
         s.Read(b, 4, 7);
       },
       "System.ArgumentException",
       "Offset and length were out of bounds for the array or count is greater than the number of elements from "
       "index to the end of the source collection.",
       nullptr, 0},
      {"read at a negative offset", false,
       [](KStream& s) {
         std::vector<uint8_t> b(10);
         s.Read(b, -1, 2);
       },
       kOutOfRange, "Non-negative number required.", "offset", 0},
  };
  const auto cipher = ReferenceEncrypt(RandomBytes(40, 3), kKey16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KStream stream(cipher, kKey16);
    // Closed before the capture opens, so that lines logged by Dispose itself are not counted.
    if (c.closed) stream.Dispose();
    Engine::ScopedLogCapture log;
    const Engine::Exception e = Thrown([&] { c.action(stream); });
    EXPECT_EQ(e.Type(), c.type);
    EXPECT_EQ(e.Message(), c.message);
    if (c.param) {
      EXPECT_EQ(e.DataValue("ParamName"), std::optional<std::string>(c.param));
    }
    EXPECT_EQ(CountContaining(*log, "stream is closed"), c.closedLines);
  }
}

TEST_F(KStreamTest, ClosedStreamLogsButKeepsItsValues) {
  KStream stream(ReferenceEncrypt(RandomBytes(40, 4), kKey16), kKey16);
  stream.SetPosition(7);
  stream.Dispose();
  // Disposing a second time must be harmless.
  stream.Dispose();
  EXPECT_FALSE(stream.CanRead());
  EXPECT_FALSE(stream.CanSeek());
  Engine::ScopedLogCapture log;
  EXPECT_EQ(stream.Length(), 48);
  EXPECT_EQ(stream.Capacity(), 48);
  EXPECT_EQ(stream.Position(), 7);
  EXPECT_EQ(stream.Seek(5, SeekOrigin::Current), 12);
  // One line each from Length, Capacity, Position and Seek. CanRead and CanSeek were asked before
  // the capture began and are not part of the count.
  EXPECT_EQ(CountContaining(*log, "stream is closed"), 4);
  EXPECT_EQ(Thrown([&] { stream.ReadToEnd(); }).Type(), "System.ObjectDisposedException");
}

// Which key a stream uses, from the given key, the boot component's key and the fallback setting.
TEST_F(KStreamTest, KeyChoice) {
  struct Case {
    const char* name;
    std::optional<std::string> given;
    std::optional<std::string> bootKey;  // none: no boot component
    std::string fallback;                // "" keeps the built-in default
    std::optional<std::string> used;     // none: every read fails
    bool fallbackUsed;
  };
  const std::string deployment = "deployment-key-!";
  const std::string key24 = "0123456789abcdefGHIJKLMN";
  const std::string key32 = key24 + "opqrstuv";
  const std::string hanzi16 = "密钥密钥密钥密钥密钥密钥密钥密钥";  // 16 characters, 48 UTF-8 bytes
  const std::string emoji8 = "😀😁😂😃😄😅😆😇";                           // 16 UTF-16 units, 32 UTF-8 bytes
  // Length is judged in UTF-16 units, while the cipher needs 16, 24 or 32 bytes. The emoji text
  // has 16 units and 32 bytes, so it works; the 16 Chinese characters pass the length test but
  // give 48 bytes, so reads fail. A given key that is too short yields to the boot key, and a boot
  // key that is too short yields to the fallback.
  std::vector<Case> cases = {
      {"given 16", std::string(kKey16), "bootkey-bootkey-", "", std::string(kKey16), false},
      {"given 24 used whole", key24, std::nullopt, "", key24, false},
      {"given 32 used whole", key32, std::nullopt, "", key32, false},
      {"given as 16 UTF-16 units", emoji8, std::nullopt, "", emoji8, false},
      {"short given, boot key", "short", "bootkey-bootkey-", "", std::string("bootkey-bootkey-"), false},
      {"short given, short boot key", "short", "tiny", deployment, deployment, true},
      {"empty given, no boot component", "", std::nullopt, deployment, deployment, true},
      {"16 non-ASCII characters", hanzi16, std::nullopt, "", std::nullopt, false},
  };
  // Long enough to be kept as the given key, yet no valid AES size. The stream must not move on to
  // another key, so its reads fail.
  for (int n = 17; n <= 23; ++n)
    cases.push_back({"ASCII key of odd length", std::string(static_cast<std::size_t>(n), 'k'), std::nullopt, "",
                     std::nullopt, false});

  const auto plain = RandomBytes(100, 8);
  const auto expected = WithPadding(plain);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.given->size()) + " bytes)");
    if (c.bootKey)
      KStream::SetBootKeySource([k = *c.bootKey] { return k; });
    else
      KStream::SetBootKeySource(nullptr);
    if (c.fallback.empty())
      KStream::ResetFallbackKey();
    else
      KStream::SetFallbackKey(c.fallback);
    // The warning is given once per process, so earlier cases or tests may have used it up. The
    // state is read before the stream is built to know whether a line is still to come.
    const bool warnedBefore = KStream::FallbackKeyWarned();

    // Opened before the stream is built, so a warning counts whether construction or reading gives
    // it.
    Engine::ScopedLogCapture log;
    // Cases without a usable key still need well-formed cipher text, so kKey16 encrypts it; their
    // reads must then fail because of the key alone.
    const auto cipher = ReferenceEncrypt(plain, c.used.value_or(std::string(kKey16)));
    KStream stream(cipher, *c.given);
    if (c.used) {
      EXPECT_EQ(stream.ReadToEnd(), expected);
    } else {
      // Repeated to show that the failure is not a one-time event: each attempt throws again and
      // logs both lines again, which gives the counts of 3 below.
      for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<uint8_t> buffer(16);
        EXPECT_EQ(Thrown([&] { stream.Read(buffer, 0, 16); }).Type(), "System.IndexOutOfRangeException");
      }
      // Three failed reads have not moved the position.
      EXPECT_EQ(stream.Position(), 0);
      EXPECT_EQ(CountContaining(*log, "Specified key is not a valid size for this algorithm."), 3);
      EXPECT_EQ(CountContaining(*log, "System.IndexOutOfRangeException: Index was outside the bounds of the array."),
                3);
    }
    if (c.fallbackUsed) {
      EXPECT_TRUE(KStream::FallbackKeyWarned());
      EXPECT_EQ(CountContaining(*log, "fallback key"), warnedBefore ? 0 : 1);
    } else {
      EXPECT_EQ(CountContaining(*log, "fallback key"), 0);
    }
    // Key text must not appear in the log. The deployment key is looked for in all cases, even
    // where it is not chosen, and the chosen key is looked for besides.
    for (const std::string& text : log->Texts()) {
      EXPECT_EQ(text.find(deployment), std::string::npos) << text;
      if (c.used) {
        EXPECT_EQ(text.find(*c.used), std::string::npos) << text;
      }
    }
  }
}

TEST_F(KStreamTest, FallbackWarningIsGivenOncePerProcess) {
  KStream::SetFallbackKey("deployment-key-!");
  { KStream first(ReferenceEncrypt({1, 2, 3}, "deployment-key-!"), ""); }
  // The first stream has already used the fallback key, so the warning is spent whether it came
  // from that stream or from an earlier test. The second stream must fall back silently and still
  // decrypt.
  Engine::ScopedLogCapture log;
  KStream second(ReferenceEncrypt({1, 2, 3}, "deployment-key-!"), "short");
  EXPECT_EQ(second.ReadToEnd(), WithPadding({1, 2, 3}));
  EXPECT_TRUE(KStream::FallbackKeyWarned());
  EXPECT_EQ(CountContaining(*log, "fallback key"), 0);
}

TEST_F(KStreamTest, NoKeyAndBadFallbackSettingAreDefinedErrors) {
  // A key that is absent altogether is refused by the constructor, unlike one that is too short,
  // which is replaced by the boot or fallback key.
  const Engine::Exception noKey = Thrown([] { KStream s(std::vector<uint8_t>(16), std::nullopt); });
  EXPECT_EQ(noKey.Type(), "System.ArgumentNullException");
  EXPECT_EQ(noKey.DataValue("ParamName"), std::optional<std::string>("key"));
  // 15 characters: the setter rejects a bad fallback at once, not at the first stream that needs
  // it.
  EXPECT_EQ(Thrown([] { KStream::SetFallbackKey("fifteen-chars!!"); }).Type(), "System.ArgumentException");
}

// A cipher text of a length that is not whole blocks: reads whose window reaches the broken tail fail,
// the others work, and a failed read leaves nothing behind that spoils later reads.
TEST_F(KStreamTest, BrokenTailFailsOnlyTheReadsThatReachIt) {
  const auto plain = RandomBytes(40, 21);
  const auto expected = WithPadding(plain);  // 48 bytes
  auto cipher = ReferenceEncrypt(plain, kKey16);
  // Three whole blocks and half of a fourth, so the tail begins at byte 48.
  cipher.insert(cipher.end(), 8, 0x00);  // 56 bytes
  struct Case {
    int64_t start;
    int count;
    // True when the window stays within the 48 whole bytes. Start 16 with count 10 gives 42,
    // rounded down to 32, so it covers 16 to 48 and works. Count 20 gives 52, rounded to 48, and
    // reaches 64, cut to 56: 40 bytes are not whole blocks. The read thus fails although bytes 16
    // to 36 are themselves intact.
    bool ok;
  };
  // The window is (count + 32) rounded down to 16 from the block of start, cut at the end.
  const std::vector<Case> cases = {{0, 10, true}, {0, 20, true},  {5, 10, true},   {16, 10, true}, {16, 20, false},
                                   {20, 4, true}, {32, 4, false}, {40, 16, false}, {48, 8, false}};
  // One stream serves all the cases, so state spoiled by a failed read would show up in a later
  // one.
  KStream stream(cipher, kKey16);
  for (const Case& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + " count " + std::to_string(c.count));
    Engine::ScopedLogCapture log;
    stream.SetPosition(c.start);
    std::vector<uint8_t> buffer(static_cast<std::size_t>(c.count));
    if (c.ok) {
      ASSERT_EQ(stream.Read(buffer, 0, c.count), c.count);
      EXPECT_EQ(buffer, Slice(expected, c.start, c.count));
    } else {
      EXPECT_EQ(Thrown([&] { stream.Read(buffer, 0, c.count); }).Type(), "System.IndexOutOfRangeException");
      EXPECT_EQ(stream.Position(), c.start);
      // A failure leaves two log lines, the cipher's complaint and the index error that the caller
      // gets as an exception.
      EXPECT_EQ(CountContaining(*log, "The input data is not a complete block."), 1);
      EXPECT_EQ(CountContaining(*log, "Index was outside the bounds of the array."), 1);
    }
    // Whatever happened, a later read at the start decrypts with the right key.
    stream.SetPosition(0);
    std::vector<uint8_t> head(20);
    // With count 20 the window runs from 0 to 48 and stops just short of the broken tail, so this
    // read has to succeed.
    ASSERT_EQ(stream.Read(head, 0, 20), 20);
    EXPECT_EQ(head, Slice(expected, 0, 20));
  }
}

// ReadToEnd of a rest of many blocks, from any position inside or on a block edge, gives what one Read of the
// rest gives; a rest that ends in a broken block fails as that Read does, without moving.
TEST_F(KStreamTest, ReadToEndFromAnyPositionMatchesOneRead) {
  const auto plain = RandomBytes(70000, 31);
  const auto expected = WithPadding(plain);
  const auto len = static_cast<int64_t>(expected.size());
  KStream stream(ReferenceEncrypt(plain, kKey16), kKey16);
  // The starts lie on and next to 16-byte block edges near the beginning and around 16384, which
  // is 1024 blocks in. len - 1 leaves a single byte, and len leaves an empty rest, which must give
  // an empty result without an error.
  for (int64_t start : {int64_t{1}, int64_t{15}, int64_t{16}, int64_t{17}, int64_t{16383}, int64_t{16384},
                        int64_t{16385}, int64_t{40000}, len - 1, len}) {
    SCOPED_TRACE("start " + std::to_string(start));
    stream.SetPosition(start);
    EXPECT_EQ(stream.ReadToEnd(), Slice(expected, start, len - start));
    EXPECT_EQ(stream.Position(), len);
  }

  auto broken = ReferenceEncrypt(plain, kKey16);
  broken.insert(broken.end(), 8, 0x00);
  KStream tail(broken, kKey16);
  // Starting at len leaves just the 8 broken bytes, and starting at 0 puts all the good blocks
  // before them. Both fail alike: the intact part is not handed out.
  for (int64_t start : {int64_t{0}, int64_t{17}, len}) {
    SCOPED_TRACE("broken tail, start " + std::to_string(start));
    Engine::ScopedLogCapture log;
    tail.SetPosition(start);
    EXPECT_EQ(Thrown([&] { tail.ReadToEnd(); }).Type(), "System.IndexOutOfRangeException");
    EXPECT_EQ(tail.Position(), start);
    // Once per call, however many blocks came before the broken one.
    EXPECT_EQ(CountContaining(*log, "The input data is not a complete block."), 1);
    EXPECT_EQ(CountContaining(*log, "Index was outside the bounds of the array."), 1);
  }
}

TEST_F(KStreamTest, KeepsItsOwnCopyOfTheBytes) {
  const auto plain = RandomBytes(50, 30);
  auto cipher = ReferenceEncrypt(plain, kKey16);
  KStream stream(cipher, kKey16);
  // Overwrites the caller's vector after the stream is built but before anything has been read, so
  // a stream that merely referred to those bytes would decrypt zeros.
  std::fill(cipher.begin(), cipher.end(), 0);
  EXPECT_EQ(stream.ReadToEnd(), WithPadding(plain));
}

}  // namespace
