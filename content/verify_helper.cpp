/*
 * Reads files for the bundle code and turns them into bytes, a digest or a length. The blocking
 * and the asynchronous download both end in TakeDecrypted, so a failed transfer and a missing key
 * are handled alike in both. CreateEncryptData goes the other way with the same XOR, reading from
 * disk and raising exceptions where the downloads return none.
 */
#include "content/verify_helper.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "content/content_errors.h"
#include "engine/exception.h"

namespace Vessa {

namespace {

// None means the transfer failed; an empty file that arrived properly gives an empty vector. The
// result is consumed, its buffer moved out and XOR-ed in place.
std::optional<std::vector<uint8_t>> TakeDecrypted(Engine::WebResult&& result, const XorCipher* key) {
  if (!result.Ok()) return std::nullopt;
  std::vector<uint8_t> bytes = std::move(result.bytes);
  if (key) key->Apply(bytes);
  return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> VerifyHelper::GetDecryptData(std::string_view filePath,
                                                                 const XorCipher* secretKey) {
  return TakeDecrypted(Engine::WebRequests::GetBlocking(std::string(filePath)), secretKey);
}

void VerifyHelper::GetDecryptDataAsync(std::string_view filePath, WebLoadProgress* loadProgress,
                                       std::shared_ptr<const XorCipher> secretKey, DataCallback done) {
  std::shared_ptr<Engine::WebRequest> request = Engine::WebRequests::Get(std::string(filePath));
  // Stored before the completion handler is attached, so the holder already has the request when
  // the handler runs.
  if (loadProgress) loadProgress->WeqOperation = request;
  // The handler shares ownership of the cipher, so the key outlives a caller that drops its own
  // pointer during the transfer.
  request->OnCompleted([key = std::move(secretKey), done = std::move(done)](Engine::WebRequest& finished) {
    Engine::WebResult result;
    result.error = finished.Error();
    result.bytes = finished.TakeBytes();
    // Error and bytes are taken out first, because the request is given up here, before `done`
    // runs.
    finished.Dispose();
    std::optional<std::vector<uint8_t>> data = TakeDecrypted(std::move(result), key.get());
    if (done) done(std::move(data));
  });
}

std::vector<uint8_t> VerifyHelper::CreateEncryptData(const std::filesystem::path& filePath,
                                                     std::string_view secretKey) {
  // The key is built before the file is opened, so an empty key is reported even when the file is
  // missing too.
  const XorCipher key = XorCipher::FromText(secretKey);
  std::ifstream in(filePath, std::ios::binary);
  if (!in) throw IOError("Could not open file '" + filePath.string() + "'.");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators stop at a read error just as at the end of the file; bad() tells the two apart.
  if (in.bad()) throw IOError("Could not read file '" + filePath.string() + "'.");
  key.Apply(bytes);
  return bytes;
}

std::string VerifyHelper::GetMd5Hash(std::string_view filePath) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(filePath.data(), filePath.size(), digest, &length, EVP_md5(), nullptr) != 1)
    throw Engine::Exception::InvalidOperation("MD5 is not available.");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x0A becomes "0a", so each byte gives two digits.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

int64_t VerifyHelper::GetFileLength(const std::filesystem::path& filePath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filePath, ec))
    throw Engine::Exception("System.IO.FileNotFoundException", "Could not find file '" + filePath.string() + "'.");
  const auto size = std::filesystem::file_size(filePath, ec);
  if (ec) throw IOError("Could not read the length of '" + filePath.string() + "': " + ec.message());
  return static_cast<int64_t>(size);
}

}  // namespace Vessa
