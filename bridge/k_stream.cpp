/*
 * Offers seekable reads over a private copy of AES-encrypted bytes in ECB mode, where each block
 * decrypts on its own. The constructor copies the bytes, picks a key through ChooseKey and sets up
 * the cipher once. Read cuts the count to what is left, lets DecryptCopy decrypt just the blocks
 * it touches and then moves the position, so the buffer itself stays encrypted. The key source and
 * the fallback key are shared by all streams and guarded by one mutex.
 */
#include "bridge/k_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include <openssl/crypto.h>

#include "bridge/utf8_text.h"
#include "core/log.h"
#include "engine/exception.h"

namespace Kavra::Core {
namespace {

constexpr std::size_t kMinKeyChars = 16;
// The built-in default of the fallback-key setting; deployments replace it through SetFallbackKey.
constexpr std::string_view kBuiltInFallbackKey = "Kavra.DefaultKey";

struct KeySettings {
  std::mutex mutex;
  std::function<std::string()> bootKeySource;
  std::string fallbackKey{kBuiltInFallbackKey};
};

KeySettings& Settings() {
  static KeySettings settings;
  return settings;
}

std::atomic<bool> g_fallbackWarned{false};

Engine::Exception OutOfRange(std::string param, std::string message) {
  Engine::Exception e("System.ArgumentOutOfRangeException", std::move(message));
  e.SetData("ParamName", std::move(param));
  return e;
}

Engine::Exception IndexOutOfRange() {
  return Engine::Exception("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
}

// What a failed decryption reports: the cipher's error is logged, and the copy out of the empty result
// it gives back fails on the index.
[[noreturn]] void DecryptionFailed(std::string_view cipherError) {
  Log::PrintError(CryptoError(cipherError).Describe());
  throw IndexOutOfRange();
}

// Takes the first long enough key: the given one, the boot component's, then the fallback. The
// test counts UTF-16 units but the cipher gets the UTF-8 bytes, so a key can pass here and still
// have a size AES refuses: 20 ASCII letters make 20 bytes, where AES takes 16, 24 or 32.
std::string ChooseKey(std::string_view given) {
  if (Utf16Length(given) >= kMinKeyChars) return std::string(given);
  auto& settings = Settings();
  std::function<std::string()> bootKeySource;
  {
    std::lock_guard lock(settings.mutex);
    // Copied under the lock but called after its release: the source is outside code, and if it
    // came back to these settings the non-recursive mutex would deadlock.
    bootKeySource = settings.bootKeySource;
  }
  if (bootKeySource) {
    std::string bootKey = bootKeySource();
    if (Utf16Length(bootKey) >= kMinKeyChars) return bootKey;
  }
  // The atomic exchange lets one caller through, even when several threads reach the fallback
  // together.
  if (!g_fallbackWarned.exchange(true))
    Log::PrintWarning(
        "KStream: neither the given key nor the boot component's key has 16 characters; the "
        "deployment's fallback key is used");
  std::lock_guard lock(settings.mutex);
  return settings.fallbackKey;
}

// Combines byte i with the low byte of i, so a second pass restores the key. Bytes 41 41 41 in hex
// become 41 40 43.
void Xor(std::vector<uint8_t>& key) {
  for (std::size_t i = 0; i < key.size(); ++i) key[i] ^= static_cast<uint8_t>(i & 0xFF);
}

}  // namespace

KStream::KStream(std::span<const uint8_t> bytes, std::optional<std::string_view> key)
    : aes_(AesEcb::Direction::Decrypt) {
  if (!key) {
    Engine::Exception e("System.ArgumentNullException", "Value cannot be null.");
    e.SetData("ParamName", "key");
    throw e;
  }
  // Has to precede the narrowing to 32 bits just below.
  if (static_cast<uint64_t>(bytes.size()) > static_cast<uint64_t>(MemStreamMaxLength))
    throw OutOfRange("bytes", "stream length must be less than 2147483648 bytes");
  const auto size = static_cast<int32_t>(bytes.size());
  buffer_ = std::make_unique_for_overwrite<uint8_t[]>(bytes.size());
  // An empty span may carry a null pointer, which memcpy must not be given.
  if (size > 0) std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  origin_ = 0;
  position_ = 0;
  length_ = capacity_ = size;

  std::string chosen = ChooseKey(*key);
  key_.assign(chosen.begin(), chosen.end());
  OPENSSL_cleanse(chosen.data(), chosen.size());
  // The key schedule is made once, here, so that reads of any size cost no key setup. A key of a size
  // the cipher refuses leaves it unkeyed: every read then fails as a decryption would.
  if (AesEcb::ValidKeySize(key_.size())) aes_.SetKey(key_);
  // Must follow SetKey, which needs the plain key; from here on the member holds only the masked
  // bytes.
  Xor(key_);
}

KStream::~KStream() = default;

// Only logs: the getters, SetPosition and Seek go on with the stored numbers after Dispose, while
// Read throws.
void KStream::LogIfClosed() const {
  if (!isOpen_) Log::PrintError("stream is closed");
}

int64_t KStream::Length() const {
  LogIfClosed();
  return int64_t{length_} - origin_;
}

int64_t KStream::Position() const {
  LogIfClosed();
  return int64_t{position_} - origin_;
}

int64_t KStream::Capacity() const {
  LogIfClosed();
  return int64_t{capacity_} - origin_;
}

void KStream::SetPosition(int64_t value) {
  if (value < 0) throw OutOfRange("value", "value < 0 is invalid");
  LogIfClosed();
  if (value > MemStreamMaxLength) throw OutOfRange("value", "value > stream length is invalid");
  // A position past the end is accepted; Read then finds nothing left and returns 0.
  position_ = static_cast<int32_t>(static_cast<uint32_t>(origin_) + static_cast<uint32_t>(value));
}

int64_t KStream::Seek(int64_t offset, SeekOrigin origin) {
  LogIfClosed();
  if (offset > MemStreamMaxLength) throw OutOfRange("offset", "offset > stream length is invalid");
  // 32-bit sums wrap as the stream's 32-bit fields do.
  const auto sum32 = [](int32_t base, int64_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(delta));
  };
  switch (origin) {
    case SeekOrigin::Begin: {
      const int32_t target = sum32(origin_, offset);
      if (offset < 0 || target < origin_)
        throw Engine::Exception("System.IO.IOException", "offset < 0 from the beginning of stream is invalid");
      position_ = target;
      break;
    }
    case SeekOrigin::Current:
    case SeekOrigin::End: {
      const int32_t base = origin == SeekOrigin::Current ? position_ : length_;
      const int32_t target = sum32(base, offset);
      // The 64-bit sum catches a move before the start, the wrapped one an overflow: position
      // 2147483647 plus 1 becomes -2147483648, which is below origin_.
      if (int64_t{base} + offset < origin_ || target < origin_)
        throw Engine::Exception("System.IO.IOException", "offset is before the stream which is invalid");
      position_ = target;
      break;
    }
    default: throw Engine::Exception::Argument("invalid seek origin");
  }
  return position_;
}

int KStream::Read(std::span<uint8_t> buffer, int offset, int count) {
  if (!isOpen_) {
    Engine::Exception e("System.ObjectDisposedException", "Cannot access a closed Stream.");
    e.SetData("ObjectName", "KStream");
    throw e;
  }
  if (offset < 0) throw OutOfRange("offset", "Non-negative number required.");
  // The size test comes first so that the unsigned subtraction cannot wrap. A count of zero or
  // less skips the check and returns 0 further down.
  if (count > 0 && (static_cast<std::size_t>(offset) > buffer.size() ||
                    static_cast<std::size_t>(count) > buffer.size() - static_cast<std::size_t>(offset)))
    throw Engine::Exception::Argument(
        "Offset and length were out of bounds for the array or count is greater than the number of elements "
        "from index to the end of the source collection.");

  const int64_t n = std::min<int64_t>(count, int64_t{length_} - position_);
  if (n <= 0) return 0;
  uint8_t* destination = buffer.data() + offset;
  if (encrypted_) {
    try {
      DecryptCopy(position_, static_cast<int32_t>(n), destination);
    } catch (...) {
      Log::PrintError(Engine::Exception::FromCurrent().Describe());
      throw;
    }
  } else {
    std::memcpy(destination, buffer_.get() + position_, static_cast<std::size_t>(n));
  }
  // Moves only after the copy succeeded, so a failed read leaves the position where it was.
  position_ += static_cast<int32_t>(n);
  return static_cast<int>(n);
}

// For example, 40 bytes from 20 in a stream of 96: aligned is 16, the head takes 12 bytes from the
// block at 16, one whole block is read at 32, and the tail takes 12 bytes from the block at 48.
void KStream::DecryptCopy(int32_t start, int32_t n, uint8_t* destination) {
  constexpr int32_t kBlock = static_cast<int32_t>(kAesBlock);
  const int32_t aligned = start / kBlock * kBlock;
  // The window a decryption of this read covers: up to two blocks more than asked, cut at the end.
  // Only its whole-block shape decides whether the read can succeed; the blocks actually decrypted are
  // just those holding [start, start + n), which give the same bytes in ECB.
  const int64_t window = std::min<int64_t>((int64_t{n} + 32) / kBlock * kBlock, int64_t{length_} - aligned);
  if (!aes_.Keyed()) DecryptionFailed(kAesKeySizeError);
  // With a length of 100, 16 bytes from 0 have a window of 48 and succeed, but 4 bytes from 96
  // have a window of 4 and fail. Passing also ensures that the last block touched lies fully
  // inside the buffer.
  if (window % kBlock != 0) DecryptionFailed(kAesIncompleteBlockError);

  const uint8_t* source = buffer_.get();
  int32_t at = start;
  int32_t left = n;
  uint8_t block[kAesBlock];
  // A head that starts inside a block, or a read shorter than one block.
  if (at != aligned || left < kBlock) {
    aes_.Transform(source + aligned, block, kAesBlock);
    // Stops at the block's end or at the end of the read. Afterwards at is on a block boundary or
    // left is 0, which the steps below rely on.
    const int32_t take = std::min(left, aligned + kBlock - at);
    std::memcpy(destination, block + (at - aligned), static_cast<std::size_t>(take));
    destination += take;
    at += take;
    left -= take;
  }
  // Whole blocks straight into the caller's buffer, in one call.
  const int32_t whole = left / kBlock * kBlock;
  if (whole > 0) {
    aes_.Transform(source + at, destination, static_cast<std::size_t>(whole));
    destination += whole;
    at += whole;
    left -= whole;
  }
  // Goes through the local block, since decrypting straight into the destination would write past
  // the requested bytes.
  if (left > 0) {
    aes_.Transform(source + at, block, kAesBlock);
    std::memcpy(destination, block, static_cast<std::size_t>(left));
  }
}

// A closed stream counts as 0 bytes left but still reaches Read, so the caller gets its exception
// and not an empty result.
std::vector<uint8_t> KStream::ReadToEnd() {
  const int64_t remaining = isOpen_ ? std::max<int64_t>(0, int64_t{length_} - position_) : 0;
  std::vector<uint8_t> out(static_cast<std::size_t>(remaining));
  const int read = Read(out, 0, static_cast<int>(remaining));
  out.resize(static_cast<std::size_t>(read));
  return out;
}

void KStream::SetLength(int64_t) {
  throw Engine::Exception("System.NotImplementedException", "The method or operation is not implemented.");
}

void KStream::Write(std::span<const uint8_t>, int, int) {
  throw Engine::Exception("System.NotSupportedException", "KStream does not support write method!");
}

// The buffer is null from here on, so Read has to test isOpen_ before using it. Length and
// position keep their values.
void KStream::Dispose() {
  isOpen_ = false;
  buffer_.reset();
}

// Affects streams made later; existing ones chose their key in the constructor. An empty function
// skips this candidate.
void KStream::SetBootKeySource(std::function<std::string()> source) {
  auto& settings = Settings();
  std::lock_guard lock(settings.mutex);
  settings.bootKeySource = std::move(source);
}

// Refusing short keys here lets ChooseKey return the fallback without a check.
void KStream::SetFallbackKey(std::string key) {
  if (Utf16Length(key) < kMinKeyChars)
    throw Engine::Exception::Argument("the fallback key must have at least 16 characters");
  auto& settings = Settings();
  std::lock_guard lock(settings.mutex);
  settings.fallbackKey = std::move(key);
}

// Leaves the warned flag set, so the fallback warning still appears once per process.
void KStream::ResetFallbackKey() {
  auto& settings = Settings();
  std::lock_guard lock(settings.mutex);
  settings.fallbackKey = std::string(kBuiltInFallbackKey);
}

bool KStream::FallbackKeyWarned() { return g_fallbackWarned.load(); }

}  // namespace Kavra::Core
