#include "content/download_bundle_helper.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"
#include "content/crc32.h"
#include "engine/web_request.h"

namespace Vessa {

namespace {

Engine::WebRequestOptions UpdateTransferOptions() {
  Engine::WebRequestOptions options;
  options.stallSeconds = std::max(0, AssetComponentConfig::DownLoadStallSeconds);
  return options;
}

struct Attempts {
  std::string url;
  DownloadBundleHelper::BodyCheck check;
  DownloadBundleHelper::Cancelled cancelled;
  DownloadBundleHelper::Started started;
  LoadTaskSource<DownloadBundleHelper::Result> result;
  int32_t made = 0;
};

void GiveUp(const std::shared_ptr<Attempts>& run) {
  AssetLogHelper::LogError("下载资源失败: " + run->url);
  run->result.SetResult(std::nullopt);
}

void NextAttempt(const std::shared_ptr<Attempts>& run) {
  if (run->cancelled && run->cancelled()) {
    run->result.SetResult(std::nullopt);
    return;
  }
  if (run->made >= AssetComponentConfig::ReDownLoadCount) {
    GiveUp(run);
    return;
  }
  ++run->made;
  DownloadBundleHelper::DownloadData(run->url, run->check, run->started)
      .OnCompleted([run](const LoadTask<DownloadBundleHelper::Result>& done) {
        DownloadBundleHelper::Result bytes;
        try {
          bytes = done.Result();
        } catch (...) {
          run->result.SetException(std::current_exception());
          return;
        }
        if (bytes) {
          run->result.SetResult(std::move(bytes));
          return;
        }
        NextAttempt(run);
      });
}

}  // namespace

LoadTask<DownloadBundleHelper::Result> DownloadBundleHelper::DownloadData(std::string url, BodyCheck check,
                                                                        const Started& started) {
  LoadTaskSource<Result> result;
  std::shared_ptr<Engine::WebRequest> request = Engine::WebRequests::Get(url, UpdateTransferOptions());
  if (started) started(request);
  request->OnCompleted([result, url, check = std::move(check)](Engine::WebRequest& finished) {
    std::string error = finished.Error();
    Bytes bytes = finished.TakeBytes();
    finished.Dispose();
    if (error.empty() && check) error = check(bytes);
    if (!error.empty()) {
      AssetLogHelper::Log("下载Bundle失败 重试\n" + error + "\nURL：" + url);
      result.SetResult(std::nullopt);
      return;
    }
    result.SetResult(std::move(bytes));
  });
  return result.Task();
}

LoadTask<DownloadBundleHelper::Result> DownloadBundleHelper::DownloadDataByUrl(std::string url, BodyCheck check,
                                                                             Cancelled cancelled, Started started) {
  auto run = std::make_shared<Attempts>();
  run->url = std::move(url);
  run->check = std::move(check);
  run->cancelled = std::move(cancelled);
  run->started = std::move(started);
  NextAttempt(run);
  return run->result.Task();
}

DownloadBundleHelper::BodyCheck ExpectSizeAndCrc(int64_t size, uint32_t crc) {
  return [size, crc](const DownloadBundleHelper::Bytes& bytes) -> std::string {
    if (static_cast<int64_t>(bytes.size()) != size)
      return "size " + std::to_string(bytes.size()) + " differs from the version log's " + std::to_string(size);
    const uint32_t got = Crc32Mpeg2::Compute(bytes);
    if (got != crc)
      return "CRC-32 " + std::to_string(got) + " differs from the version log's " + std::to_string(crc);
    return {};
  };
}

LoadTask<std::optional<uint32_t>> GetFileCRC32(std::string location) {
  LoadTaskSource<std::optional<uint32_t>> result;
  std::shared_ptr<Engine::WebRequest> request = Engine::WebRequests::Get(std::move(location));
  request->OnCompleted([result](Engine::WebRequest& finished) {
    std::optional<uint32_t> crc;
    if (finished.Error().empty()) crc = Crc32Mpeg2::Compute(finished.Bytes());
    finished.Dispose();
    result.SetResult(crc);
  });
  return result.Task();
}

}  // namespace Vessa
