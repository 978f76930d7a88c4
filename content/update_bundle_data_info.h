#pragma once
// UpdateBundleDataInfo: the record of one update run. The update check fills it (what to fetch per
// package, the version pairs, the CRC tables and an open CRC-log writer per package); the download
// advances it (bytes and files done, the smoothed progress, the speed window) and the update component
// reads it and listens to its events. Main thread only.
//
// A run ends finished (FinishUpdate, progress 100, writers closed, finish callbacks called once) or
// cancelled (Cancel, error callbacks called once, writers closed, every callback dropped). A cancelled
// record is never used again.
//
// Held by shared_ptr: the download and the bundle manager's tick keep the record alive while they use it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/crc_log.h"
#include "content/ordered_string_map.h"
#include "content/version_log.h"
#include "content/version_log_signature.h"

namespace Vessa {

class UpdateBundleDataInfo : public std::enable_shared_from_this<UpdateBundleDataInfo> {
 public:
  // (local version, remote version).
  using VersionPair = std::array<int32_t, 2>;

  UpdateBundleDataInfo() = default;
  ~UpdateBundleDataInfo();
  UpdateBundleDataInfo(const UpdateBundleDataInfo&) = delete;
  UpdateBundleDataInfo& operator=(const UpdateBundleDataInfo&) = delete;

  // True when the check found files to fetch in load mode Build (their count, so files of size 0 count).
  bool NeedUpdate = false;
  int64_t NeedUpdateSize = 0;  // bytes to fetch, as the version logs list them
  bool Cancel = false;         // set once by CancelUpdate
  // Files to fetch per package: name as listed -> size.
  OrderedStringMap<OrderedStringMap<int64_t>> PackageNeedUpdateBundlesInfos;
  OrderedStringMap<VersionPair> PackageToVersion;
  OrderedStringMap<PackageType> PackageToType;  // from the remote header
  std::string UpdateTime;                       // start of the check, written into CRC-log records
  OrderedStringMap<CrcTable> PackageCRCDictionary;
  OrderedStringMap<std::unique_ptr<CrcLogWriter>> PackageCRCFile;  // open while the run needs them
  int64_t FinishUpdateSize = 0;
  bool FinishUpdate = false;
  int32_t NeedDownLoadBundleCount = 0;
  int32_t FinishDownLoadBundleCount = 0;
  float SmoothProgress = 0;  // shown percentage, 0 to 100

  // What a download must match before it is kept: each file's version-log line, per package.
  OrderedStringMap<StringMap<VersionLogFile>> PackageNeedUpdateBundlesLines;
  // The remote version log each package was checked against, stored as the device's copy at the end of
  // the download, so the stored header always describes the files that were fetched.
  OrderedStringMap<std::string> PackageRemoteVersionLog;
  // Packages whose device logs are not the remote version's (an update cut off before its logs went in,
  // or logs damaged since): their logs are fetched even when no file is.
  std::vector<std::string> PackageNeedLogs;
  // With a version-log key: the signed SHA-256 of every file of each package's remote version and of its
  // load logs; each downloaded file must match before it is kept.
  OrderedStringMap<FileHashes> PackageFileHashes;

  // FinishUpdateSize / NeedUpdateSize × 100, in single precision.
  float Progress() const;
  // Mean of the speed window (bytes per second, 0 when empty) × MaxDownLoadCount, clamped to int32.
  int32_t DownLoadSpeed() const;
  // The version pair in load mode Build, else none; a line through AssetLogHelper when there is none.
  std::optional<VersionPair> GetVersion(std::string_view bundlePackageName) const;

  // --- Events: callbacks run in the order added, each guarded (a failure is logged); tokens are never 0 --
  int AddProgressCallback(std::function<void(float)> callback);  // SmoothProgress, every tick
  void RemoveProgressCallback(int token);
  int AddDownLoadFinishCallback(std::function<void()> callback);  // once, when the download finished
  void RemoveDownLoadFinishCallback(int token);
  int AddDownLoadSpeedCallback(std::function<void(int32_t)> callback);  // DownLoadSpeed, after each sample
  void RemoveDownLoadSpeedCallback(int token);
  int AddErrorCancelCallback(std::function<void()> callback);  // once, when the run is cancelled
  void RemoveErrorCancelCallback(int token);

  // One smoothing step of SmoothProgress over dt seconds, then the progress callbacks.
  void UpdateProgress(float deltaTime);
  // A speed sample in bytes per second; the window holds the last speedAvgCount.
  void AddSpeedQueue(int32_t speed);
  std::vector<int32_t> SpeedSamples() const;  // oldest first
  // Records one fetched file in the package's CRC table and, flushed, in its CRC log. A line and nothing
  // else outside load mode Build or for a package the check did not open; nothing once cancelled.
  void AddCRCFileInfo(std::string_view bundlePackageName, std::string_view fileName, uint32_t crc);

  // Once: sets Cancel, calls the error callbacks, then DestroySelf. Later calls do nothing.
  void CancelUpdate();
  // Closes every CRC-log writer, stops the progress ticks and drops every callback.
  void DestroySelf();
  // Closes the CRC-log writers only; a close error is logged.
  void CloseCrcWriters();

  // Calls the finish callbacks (the download does, once).
  void RaiseDownLoadFinish();

  // UpdateProgress in the bundle manager's tick while downloading.
  void RegisterProgressTick();
  void UnregisterProgressTick();
  bool ProgressTickRegistered() const { return progressTick_ != 0; }

  static constexpr int32_t speedAvgCount = 10;

 private:
  template <class F>
  struct Callbacks {
    std::vector<std::pair<int, F>> list;
    int next = 1;
    int Add(F f) {
      list.emplace_back(next, std::move(f));
      return next++;
    }
    void Remove(int token) {
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->first == token) {
          list.erase(it);
          return;
        }
    }
    // A copy, so a callback may add or remove callbacks.
    std::vector<F> Snapshot() const {
      std::vector<F> out;
      out.reserve(list.size());
      for (const auto& [token, f] : list) out.push_back(f);
      return out;
    }
  };

  Callbacks<std::function<void(float)>> progress_;
  Callbacks<std::function<void()>> finish_;
  Callbacks<std::function<void(int32_t)>> speed_;
  Callbacks<std::function<void()>> error_;
  // The speed window as a ring: no allocation per sample.
  std::array<int32_t, speedAvgCount> speedRing_{};
  int32_t speedCount_ = 0;
  int32_t speedHead_ = 0;  // index of the oldest sample
  int progressTick_ = 0;   // the DownLoadAction token, 0 when not registered
};

}  // namespace Vessa
