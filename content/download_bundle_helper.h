#pragma once
// DownloadBundleHelper: web GETs of the update, with retries. Every transfer has the stall time-out of
// AssetComponentConfig::DownLoadStallSeconds, so a server that stops sending fails the attempt instead of
// holding the update. Main thread only; results arrive in a later frame's completion pump.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/load_task.h"

namespace Engine {
class WebRequest;
}

namespace Vessa {

struct DownloadBundleHelper {
  using Bytes = std::vector<uint8_t>;
  using Result = std::optional<Bytes>;
  // Empty when the body is acceptable, else why it is not (the attempt then counts as failed).
  using BodyCheck = std::function<std::string(const Bytes&)>;
  // True when the caller gave up: no further attempt starts and the result is none.
  using Cancelled = std::function<bool()>;
  // Told of each attempt's request as it starts, so that a caller that gives up can dispose of it (its task
  // then never completes).
  using Started = std::function<void(const std::shared_ptr<Engine::WebRequest>&)>;

  // One attempt: the body, or none with the line "下载Bundle失败 重试\n<error>\nURL：<url>".
  static LoadTask<Result> DownloadData(std::string url, BodyCheck check = {}, const Started& started = {});
  // Up to AssetComponentConfig::ReDownLoadCount attempts, one straight after the other; after the last
  // failed one the error line "下载资源失败: <url>" and none.
  static LoadTask<Result> DownloadDataByUrl(std::string url, BodyCheck check = {}, Cancelled cancelled = {},
                                            Started started = {});
};

// The body check of a bundle file: exactly `size` bytes with CRC-32/MPEG-2 `crc`.
DownloadBundleHelper::BodyCheck ExpectSizeAndCrc(int64_t size, uint32_t crc);

// CRC-32 of a package file read by web GET from a read location (BundleFileExistPath); none when it cannot
// be read.
LoadTask<std::optional<uint32_t>> GetFileCRC32(std::string location);

}  // namespace Vessa
