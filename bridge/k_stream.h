#pragma once
// A read-only, seekable stream over an AES-ECB encrypted image that hands out plain bytes. It keeps its
// own copy of the cipher text and never holds the whole plain text; each read decrypts only the blocks
// it returns. Reading up to the end yields the PKCS7 padding bytes as data.
//
// The stored key is kept scrambled; the cipher's key schedule is made once at construction and held by
// the stream's one cipher context. One reader at a time: reads of one stream must not overlap.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/aes_ecb.h"

namespace Kavra::Core {

enum class SeekOrigin : int { Begin = 0, Current = 1, End = 2 };

class KStream {
 public:
  static constexpr int64_t MemStreamMaxLength = 2147483647;

  // Copies bytes. Key choice: key when it has at least 16 characters, else the boot component's key
  // when that has at least 16, else the deployment's fallback key (logged once per process as a
  // warning, the key itself never). No key at all (nullopt) is System.ArgumentNullException. The
  // chosen key is used whole; its UTF-8 form must be 16, 24 or 32 bytes or every read fails.
  KStream(std::span<const uint8_t> bytes, std::optional<std::string_view> key);
  ~KStream();
  KStream(const KStream&) = delete;
  KStream& operator=(const KStream&) = delete;

  bool CanRead() const { return isOpen_; }
  bool CanSeek() const { return isOpen_; }
  bool CanWrite() const { return false; }
  // On a closed stream these log "stream is closed" and still return the stored value.
  int64_t Length() const;
  int64_t Position() const;
  int64_t Capacity() const;
  void SetPosition(int64_t value);

  // When false, reads hand out the stored bytes as they are.
  bool Encrypted() const { return encrypted_; }
  void SetEncrypted(bool encrypted) { encrypted_ = encrypted; }

  // Copies up to count plain bytes from the position into buffer[offset...] and advances; 0 at or past
  // the end. buffer must hold offset + count bytes (System.ArgumentException otherwise); a closed
  // stream is System.ObjectDisposedException. Decryption failures are logged and thrown.
  int Read(std::span<uint8_t> buffer, int offset, int count);
  // Everything from the position to the end, in one read.
  std::vector<uint8_t> ReadToEnd();

  int64_t Seek(int64_t offset, SeekOrigin origin);
  void Flush() {}
  [[noreturn]] void SetLength(int64_t value);
  [[noreturn]] void Write(std::span<const uint8_t> buffer, int offset, int count);

  // Frees the copy; the stream is closed afterwards. Safe to call again.
  void Dispose();

  // The boot component's key, asked for when a stream gets a key shorter than 16 characters; an empty
  // text means there is none.
  static void SetBootKeySource(std::function<std::string()> source);
  // The fallback key is deployment configuration: a built-in default that the host may replace, e.g.
  // from the application's deployment settings. It must have at least 16 characters.
  static void SetFallbackKey(std::string key);
  static void ResetFallbackKey();
  // Whether this process has already warned about the fallback key.
  static bool FallbackKeyWarned();

 private:
  void DecryptCopy(int32_t start, int32_t n, uint8_t* destination);
  void LogIfClosed() const;

  std::unique_ptr<uint8_t[]> buffer_;
  int32_t origin_ = 0;
  int32_t position_ = 0;
  int32_t length_ = 0;
  int32_t capacity_ = 0;
  std::vector<uint8_t> key_;  // the chosen key's UTF-8 bytes, scrambled
  AesEcb aes_;                // keyed once with the chosen key
  bool encrypted_ = true;
  bool isOpen_ = true;
};

}  // namespace Kavra::Core
