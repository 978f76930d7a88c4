#pragma once
// DownloadBundleHelper: web GETs of the update, with retries. A server cannot hold the update or fill the
// device: every transfer fails its attempt when it falls under AssetComponentConfig::DownLoadMinBytesPerSecond
// over DownLoadStallSeconds, passes its overall deadline (from its declared size), or sends more than it
// declared (a log more than MaxLogBytes). Main thread only; results arrive in a later frame's completion pump.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/load_task.h"

#include "engine/web_result.h"

namespace Engine {
class WebRequest;
}

namespace Vessa {

// What one transfer of the update fetches.
struct DownloadExpect {
  using Bytes = std::vector<uint8_t>;
  // Empty when the body is acceptable, else why it is not (the attempt then counts as failed).
  using BodyCheck = std::function<std::string(const Bytes&)>;
  // The same for a body streamed into a file, given the file's path.
  using FileCheck = std::function<std::string(const std::string&)>;

  int64_t size = -1;  // the declared size; -1: not declared (a log)
  BodyCheck check;
  // When set, the body streams into this file and the result's bytes stay empty; a failed attempt
  // removes the file.
  std::string file;
  FileCheck fileCheck;
  // When set, a body file that cannot be created or written ends the attempts at once: this gets the error
  // text instead of the retry line, and the result is none (a local failure is not the server's to mend).
  std::function<void(const std::string& error)> fileFailed;
};

struct DownloadBundleHelper {
  using Bytes = std::vector<uint8_t>;
  using Result = std::optional<Bytes>;
  using BodyCheck = DownloadExpect::BodyCheck;
  using FileCheck = DownloadExpect::FileCheck;
  using Expect = DownloadExpect;
  // True when the caller gave up: no further attempt starts and the result is none.
  using Cancelled = std::function<bool()>;
  // Told of each attempt's request as it starts, so that a caller that gives up can dispose of it (its task
  // then never completes).
  using Started = std::function<void(const std::shared_ptr<Engine::WebRequest>&)>;

  // One attempt: the body, or none with the line "下载Bundle失败 重试\n<error>\nURL：<url>".
  static LoadTask<Result> DownloadData(std::string url, Expect expect = {}, const Started& started = {});
  // Up to AssetComponentConfig::ReDownLoadCount attempts, one straight after the other; after the last
  // failed one the error line "下载资源失败: <url>" and none.
  static LoadTask<Result> DownloadDataByUrl(std::string url, Expect expect = {}, Cancelled cancelled = {},
                                            Started started = {});
  // The transfer options of a body of the declared size (-1: a log).
  static Engine::WebRequestOptions TransferOptions(int64_t declaredSize);
};

// The check of a bundle file streamed to disk: exactly `size` bytes with CRC-32/MPEG-2 `crc`, and, when
// given, the SHA-256 `sha256` (lower-case hexadecimal) that a signed version lists.
DownloadBundleHelper::FileCheck ExpectFileSizeAndCrc(int64_t size, uint32_t crc,
                                                     std::optional<std::string> sha256 = std::nullopt);
// The same check of a bundle body kept in memory.
DownloadBundleHelper::BodyCheck ExpectSizeAndCrc(int64_t size, uint32_t crc,
                                                 std::optional<std::string> sha256 = std::nullopt);
// The check of a body kept in memory against its signed SHA-256.
DownloadBundleHelper::BodyCheck ExpectSha256(std::string sha256);

// CRC-32 of a package file read by web GET from a read location (BundleFileExistPath); none when it cannot
// be read.
LoadTask<std::optional<uint32_t>> GetFileCRC32(std::string location);

}  // namespace Vessa
