/*
 * Encrypts and decrypts byte ranges with AES in ECB mode, and wraps the same work as Base64 text.
 * The byte overloads narrow down: a text key becomes its UTF-8 bytes, a call without a range gets
 * the whole array, and the range overload does the work. That one checks the mode, slices and
 * transforms inside Guarded, which turns a thrown error into a log entry and an empty result. The
 * string forms run their Base64 steps outside that guard.
 */
#include "bridge/crypto_mgr.h"

#include <algorithm>
#include <cstring>

#include "bridge/aes_ecb.h"
#include "bridge/base64.h"
#include "bridge/utf8_text.h"
#include "core/const_mgr.h"
#include "core/log.h"

namespace Kavra::Core {
namespace {

std::span<const uint8_t> Utf8Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void CheckModes(CipherMode mode, PaddingMode padding) {
  if (mode != CipherMode::ECB) throw CryptoError("Specified cipher mode is not valid for this algorithm.");
  if (padding != PaddingMode::None && padding != PaddingMode::PKCS7)
    throw CryptoError("Specified padding mode is not valid for this algorithm.");
}

std::span<const uint8_t> Slice(std::span<const uint8_t> data, std::size_t offset, std::size_t length) {
  // Subtracting on the right avoids the wrap that offset + length could have, and the first
  // condition keeps that subtraction from going below zero. With 10 bytes and offset 4, length 6
  // passes and 7 throws. An offset equal to the size is accepted with length 0.
  if (offset > data.size() || length > data.size() - offset)
    throw Engine::Exception::Argument(
        "Offset and length were out of bounds for the array or count is greater than the number of elements "
        "from index to the end of the source collection.");
  return data.subspan(offset, length);
}

std::vector<uint8_t> Encrypt(std::span<const uint8_t> in, std::span<const uint8_t> key, PaddingMode padding) {
  AesEcb aes(AesEcb::Direction::Encrypt);
  aes.SetKey(key);
  const std::size_t whole = in.size() / kAesBlock * kAesBlock;
  if (padding == PaddingMode::None) {
    if (whole != in.size()) throw CryptoError(kAesIncompleteBlockError);
    std::vector<uint8_t> out(in.size());
    aes.Transform(in.data(), out.data(), in.size());
    return out;
  }
  // PKCS7: always 1 to 16 bytes of padding, each holding the padding's length.
  const std::size_t rest = in.size() - whole;
  // Input that fills its last block still gets a block of padding, so Decrypt can read a length
  // from the last byte. 37 input bytes give whole 32, rest 5, pad 11 and 48 output bytes; 32 give
  // rest 0, pad 16 and also 48.
  const auto pad = static_cast<uint8_t>(kAesBlock - rest);
  std::vector<uint8_t> out(whole + kAesBlock);
  aes.Transform(in.data(), out.data(), whole);
  uint8_t last[kAesBlock];
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (rest > 0) std::memcpy(last, in.data() + whole, rest);
  std::memset(last + rest, pad, pad);
  // ECB blocks do not depend on each other, so a separate call for the last block fits the earlier
  // ones.
  aes.Transform(last, out.data() + whole, kAesBlock);
  return out;
}

std::vector<uint8_t> Decrypt(std::span<const uint8_t> in, std::span<const uint8_t> key, PaddingMode padding) {
  AesEcb aes(AesEcb::Direction::Decrypt);
  aes.SetKey(key);
  if (in.size() % kAesBlock != 0) throw CryptoError(kAesIncompleteBlockError);
  std::vector<uint8_t> out(in.size());
  aes.Transform(in.data(), out.data(), in.size());
  if (padding == PaddingMode::PKCS7) {
    // Empty output has no last byte, so it yields 0 and is refused. Past the range check, pad is 1
    // to 16 and out holds at least 16 bytes, so stepping back from the end stays inside the
    // buffer.
    const std::size_t pad = out.empty() ? 0 : out.back();
    if (pad == 0 || pad > kAesBlock ||
        !std::all_of(out.end() - static_cast<std::ptrdiff_t>(pad), out.end(), [&](uint8_t b) { return b == pad; }))
      throw CryptoError(kAesPaddingError);
    out.resize(out.size() - pad);
  }
  return out;
}

template <typename Transform>
std::vector<uint8_t> Guarded(Transform&& transform) {
  try {
    return transform();
  } catch (...) {
    Log::PrintError(Engine::Exception::FromCurrent().Describe());
    return ConstMgr::NullBytes();
  }
}

}  // namespace

std::vector<uint8_t> CryptoMgr::AesEncrypt(std::span<const uint8_t> data, std::string_view key, CipherMode mode,
                                           PaddingMode padding) {
  // The span key selects the byte-key overload; passing the string_view on would call this
  // function again.
  return AesEncrypt(data, Utf8Bytes(key), mode, padding);
}

std::vector<uint8_t> CryptoMgr::AesDecrypt(std::span<const uint8_t> data, std::string_view key, CipherMode mode,
                                           PaddingMode padding) {
  return AesDecrypt(data, Utf8Bytes(key), mode, padding);
}

std::vector<uint8_t> CryptoMgr::AesEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key, CipherMode mode,
                                           PaddingMode padding) {
  return AesEncrypt(data, key, 0, data.size(), mode, padding);
}

std::vector<uint8_t> CryptoMgr::AesDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key, CipherMode mode,
                                           PaddingMode padding) {
  return AesDecrypt(data, key, 0, data.size(), mode, padding);
}

std::vector<uint8_t> CryptoMgr::AesEncrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                           std::size_t offset, std::size_t length, CipherMode mode,
                                           PaddingMode padding) {
  return Guarded([&] {
    // Runs inside the lambda so that an unsupported mode is logged like other failures instead of
    // reaching the caller.
    CheckModes(mode, padding);
    return Encrypt(Slice(data, offset, length), key, padding);
  });
}

std::vector<uint8_t> CryptoMgr::AesDecrypt(std::span<const uint8_t> data, std::span<const uint8_t> key,
                                           std::size_t offset, std::size_t length, CipherMode mode,
                                           PaddingMode padding) {
  return Guarded([&] {
    CheckModes(mode, padding);
    return Decrypt(Slice(data, offset, length), key, padding);
  });
}

std::string CryptoMgr::EncryptStr(std::string_view value, std::string_view key) {
  return ToBase64(AesEncrypt(Utf8Bytes(value), key, CipherMode::ECB, PaddingMode::PKCS7));
}

std::string CryptoMgr::DecryptStr(std::string_view value, std::string_view key) {
  const std::vector<uint8_t> cipher = FromBase64(value);  // a format error leaves here uncaught
  const std::vector<uint8_t> plain = AesDecrypt(cipher, key, CipherMode::ECB, PaddingMode::PKCS7);
  return ToValidUtf8({reinterpret_cast<const char*>(plain.data()), plain.size()});
}

}  // namespace Kavra::Core
