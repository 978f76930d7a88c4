/*
 * Runs web GETs as tasks and judges each body before handing it on. DownloadDataByUrl keeps the
 * state of one download in a shared Attempts, and NextAttempt starts DownloadData, whose
 * completion either settles the outer task or calls NextAttempt again. DownloadData applies the
 * transfer limits and the caller's checks, which the Expect functions build as closures. A failed
 * transfer or check shows as an empty optional, not as an exception.
 */
#include "content/download_bundle_helper.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"
#include "content/crc32.h"
#include "content/sha256.h"
#include "engine/web_request.h"

namespace Vessa {

namespace {

constexpr const char* kSha256Differs = "SHA-256 differs from the signed version's";

// Empty when a body of `length` bytes with CRC `sum` is the one listed (`size`, `crc`), else why not.
std::string SizeAndCrcError(int64_t length, uint32_t sum, int64_t size, uint32_t crc) {
  // The size is compared first, so a truncated body is reported by its length rather than by its
  // CRC.
  if (length != size)
    return "size " + std::to_string(length) + " differs from the version log's " + std::to_string(size);
  if (sum != crc) return "CRC-32 " + std::to_string(sum) + " differs from the version log's " + std::to_string(crc);
  return {};
}

// The completion callbacks hold this through a shared_ptr, so it lives on between attempts until
// the result is settled.
struct Attempts {
  std::string url;
  DownloadBundleHelper::Expect expect;
  DownloadBundleHelper::Cancelled cancelled;
  DownloadBundleHelper::Started started;
  LoadTaskSource<DownloadBundleHelper::Result> result;
  int32_t made = 0;
  std::shared_ptr<bool> fileFailed = std::make_shared<bool>(false);  // no further attempt
};

void GiveUp(const std::shared_ptr<Attempts>& run) {
  AssetLogHelper::LogError("下载资源失败: " + run->url);
  run->result.SetResult(std::nullopt);
}

void NextAttempt(const std::shared_ptr<Attempts>& run) {
  // Asked before the limit, so a caller that gave up gets none without GiveUp's error line.
  if (run->cancelled && run->cancelled()) {
    run->result.SetResult(std::nullopt);
    return;
  }
  // With a limit of 3, attempts start while made is 0, 1 and 2, and the fourth call gives up. A
  // limit of 0 or less gives up with no request sent.
  if (run->made >= AssetComponentConfig::ReDownLoadCount) {
    GiveUp(run);
    return;
  }
  ++run->made;
  // url and expect are passed as copies, since a later attempt needs them again.
  DownloadBundleHelper::DownloadData(run->url, run->expect, run->started)
      .OnCompleted([run](const LoadTask<DownloadBundleHelper::Result>& done) {
        DownloadBundleHelper::Result bytes;
        try {
          bytes = done.Result();
        } catch (...) {
          run->result.SetException(std::current_exception());
          return;
        }
        // bytes tests whether there is a result, not whether it has content: a body streamed to a
        // file succeeds with an empty vector.
        if (bytes || *run->fileFailed) {
          run->result.SetResult(std::move(bytes));
          return;
        }
        NextAttempt(run);
      });
}

}  // namespace

Engine::WebRequestOptions DownloadBundleHelper::TransferOptions(int64_t declaredSize) {
  Engine::WebRequestOptions options;
  options.stallSeconds = std::max(0, AssetComponentConfig::DownLoadStallSeconds);
  options.stallBytesPerSecond = std::max(1, AssetComponentConfig::DownLoadMinBytesPerSecond);
  options.maxBodyBytes = declaredSize >= 0 ? declaredSize : std::max<int64_t>(0, AssetComponentConfig::MaxLogBytes);
  // The time allowed grows with the size: at a base of 60 s and 1000 bytes per second, 30000 bytes
  // get 60 + 30 = 90 s. A base of 0 or less leaves the option at its default.
  if (AssetComponentConfig::DownLoadDeadlineSeconds > 0)
    options.deadlineSeconds =
        AssetComponentConfig::DownLoadDeadlineSeconds +
        static_cast<double>(options.maxBodyBytes) / std::max(1, AssetComponentConfig::DownLoadDeadlineBytesPerSecond);
  return options;
}

LoadTask<DownloadBundleHelper::Result> DownloadBundleHelper::DownloadData(std::string url, Expect expect,
                                                                          const Started& started) {
  LoadTaskSource<Result> result;
  Engine::WebRequestOptions options = TransferOptions(expect.size);
  options.bodyFile = expect.file;
  std::shared_ptr<Engine::WebRequest> request = Engine::WebRequests::Get(url, options);
  if (started) started(request);
  request->OnCompleted([result, url, expect = std::move(expect)](Engine::WebRequest& finished) {
    // The error, the file flag and the bytes are all taken out before Dispose gives up the
    // request.
    std::string error = finished.Error();
    const bool fileFailed = finished.Result().bodyFileFailed;
    Bytes bytes = finished.TakeBytes();
    finished.Dispose();
    // Each check runs only while error is still empty, so the first cause is the one reported.
    if (error.empty() && expect.check) error = expect.check(bytes);
    if (error.empty() && expect.fileCheck) error = expect.fileCheck(expect.file);
    if (!error.empty()) {
      if (!expect.file.empty()) std::remove(expect.file.c_str());
      if (fileFailed && expect.fileFailed) {
        expect.fileFailed(error);
        result.SetResult(std::nullopt);
        return;
      }
      AssetLogHelper::Log("下载Bundle失败 重试\n" + error + "\nURL：" + url);
      result.SetResult(std::nullopt);
      return;
    }
    result.SetResult(std::move(bytes));
  });
  return result.Task();
}

LoadTask<DownloadBundleHelper::Result> DownloadBundleHelper::DownloadDataByUrl(std::string url, Expect expect,
                                                                               Cancelled cancelled, Started started) {
  auto run = std::make_shared<Attempts>();
  run->url = std::move(url);
  run->expect = std::move(expect);
  run->cancelled = std::move(cancelled);
  run->started = std::move(started);
  // The wrapper sets the flag before telling the caller, and NextAttempt's callback then ends
  // instead of retrying. It captures the flag and not run, because run owns this function and
  // would keep itself alive through it.
  if (run->expect.fileFailed)
    run->expect.fileFailed = [stop = run->fileFailed, told = std::move(run->expect.fileFailed)](const std::string& e) {
      *stop = true;
      told(e);
    };
  NextAttempt(run);
  return run->result.Task();
}

DownloadBundleHelper::BodyCheck ExpectSha256(std::string sha256) {
  return [sha256 = std::move(sha256)](const DownloadBundleHelper::Bytes& bytes) -> std::string {
    if (Sha256Hex(std::span<const uint8_t>(bytes)) != sha256) return kSha256Differs;
    return {};
  };
}

DownloadBundleHelper::FileCheck ExpectFileSizeAndCrc(int64_t size, uint32_t crc, std::optional<std::string> sha256) {
  return [size, crc, sha256 = std::move(sha256)](const std::string& path) -> std::string {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "cannot read the body back from \"" + path + "\"";
    Crc32Mpeg2 sum;
    int64_t length = 0;
    std::vector<uint8_t> chunk(1 << 16);
    // fread returns 0 both at the end and on an error, so ferror below tells them apart. A file of
    // 150000 bytes arrives as 65536, 65536 and 18928.
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;) {
      sum.Update(std::span<const uint8_t>(chunk.data(), n));
      length += static_cast<int64_t>(n);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return "cannot read the body back from \"" + path + "\"";
    if (std::string error = SizeAndCrcError(length, sum.Value(), size, crc); !error.empty()) return error;
    // The hash reads the file a second time, so it runs only once size and CRC match.
    if (sha256 && Sha256HexOfFile(path) != *sha256) return kSha256Differs;
    return {};
  };
}

DownloadBundleHelper::BodyCheck ExpectSizeAndCrc(int64_t size, uint32_t crc, std::optional<std::string> sha256) {
  return [size, crc, sha256 = std::move(sha256)](const DownloadBundleHelper::Bytes& bytes) -> std::string {
    const std::span<const uint8_t> body(bytes);
    if (std::string error = SizeAndCrcError(static_cast<int64_t>(body.size()), Crc32Mpeg2::Compute(body), size, crc);
        !error.empty())
      return error;
    if (sha256 && Sha256Hex(body) != *sha256) return kSha256Differs;
    return {};
  };
}

LoadTask<std::optional<uint32_t>> GetFileCRC32(std::string location) {
  LoadTaskSource<std::optional<uint32_t>> result;
  std::shared_ptr<Engine::WebRequest> request = Engine::WebRequests::Get(std::move(location));
  request->OnCompleted([result](Engine::WebRequest& finished) {
    std::optional<uint32_t> crc;
    // An error leaves none, while a readable but empty file still gets a CRC, that of zero bytes.
    if (finished.Error().empty()) crc = Crc32Mpeg2::Compute(finished.Bytes());
    finished.Dispose();
    result.SetResult(crc);
  });
  return result.Task();
}

}  // namespace Vessa
