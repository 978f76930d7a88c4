/*
 * Keeps the running figures of one update and passes them to listeners. A tick eases the shown
 * percentage towards the real one, and speed samples go through a ten-slot ring whose mean is
 * reported. Callbacks run from copies of their lists with exceptions caught and logged, so one
 * listener cannot stop the rest. Cancelling raises the error callbacks before the lists are
 * dropped; the other order would leave nobody to tell.
 */
#include "content/update_bundle_data_info.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"

namespace Vessa {

namespace {

// A failing callback is logged; the others and the caller's work go on.
template <class F, class... A>
void CallGuarded(const F& callback, A... args) {
  // Calling an empty std::function would throw, so it is skipped without a log line.
  if (!callback) return;
  try {
    callback(args...);
  } catch (const std::exception& e) {
    AssetLogHelper::LogError(e);
  } catch (...) {
    AssetLogHelper::LogError("update callback failed");
  }
}

}  // namespace

UpdateBundleDataInfo::~UpdateBundleDataInfo() {
  UnregisterProgressTick();
  // Writers close themselves; a close error cannot be reported from here.
}

float UpdateBundleDataInfo::Progress() const {
  // A run with nothing to fetch by size has no fraction to show.
  if (NeedUpdateSize <= 0) return FinishUpdate ? 100.0f : 0.0f;
  // 50 of 200 bytes gives 25.
  return static_cast<float>(FinishUpdateSize) / static_cast<float>(NeedUpdateSize) * 100.0f;
}

int32_t UpdateBundleDataInfo::DownLoadSpeed() const {
  if (speedCount_ == 0) return 0;
  int64_t sum = 0;
  // Starts at the oldest sample and wraps: with the head at 3 and ten samples it reads slots 3 to
  // 9, then 0 to 2.
  for (int32_t i = 0; i < speedCount_; ++i) sum += speedRing_[(speedHead_ + i) % speedAvgCount];
  // The division comes first and drops its remainder: samples 10 and 15 with a MaxDownLoadCount of
  // 3 give 12 × 3 = 36.
  const int64_t speed = sum / speedCount_ * AssetComponentConfig::MaxDownLoadCount;
  return static_cast<int32_t>(
      std::clamp<int64_t>(speed, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::optional<UpdateBundleDataInfo::VersionPair> UpdateBundleDataInfo::GetVersion(
    std::string_view bundlePackageName) const {
  if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
    AssetLogHelper::Log("仅Build模式可用获取版本索引");
    return std::nullopt;
  }
  if (const VersionPair* pair = PackageToVersion.Find(bundlePackageName)) return *pair;
  AssetLogHelper::LogError("获取索引号没有找到分包: " + std::string(bundlePackageName));
  return std::nullopt;
}

int UpdateBundleDataInfo::AddProgressCallback(std::function<void(float)> callback) {
  return progress_.Add(std::move(callback));
}
void UpdateBundleDataInfo::RemoveProgressCallback(int token) { progress_.Remove(token); }
int UpdateBundleDataInfo::AddDownLoadFinishCallback(std::function<void()> callback) {
  return finish_.Add(std::move(callback));
}
void UpdateBundleDataInfo::RemoveDownLoadFinishCallback(int token) { finish_.Remove(token); }
int UpdateBundleDataInfo::AddDownLoadSpeedCallback(std::function<void(int32_t)> callback) {
  return speed_.Add(std::move(callback));
}
void UpdateBundleDataInfo::RemoveDownLoadSpeedCallback(int token) { speed_.Remove(token); }
int UpdateBundleDataInfo::AddErrorCancelCallback(std::function<void()> callback) {
  return error_.Add(std::move(callback));
}
void UpdateBundleDataInfo::RemoveErrorCancelCallback(int token) { error_.Remove(token); }

void UpdateBundleDataInfo::UpdateProgress(float deltaTime) {
  float p = 100.0f;
  if (!FinishUpdate) {
    const float target = Progress();
    // Closes a share of the gap that grows with the frame time. From 40 towards 80, a frame of
    // 0.025 s covers a quarter and gives 50; from 0.1 s on the value lands on the target without
    // passing it.
    p = SmoothProgress + std::min(deltaTime / 0.1f, 1.0f) * (target - SmoothProgress);
  }
  SmoothProgress = p;
  for (const auto& callback : progress_.Snapshot()) CallGuarded(callback, p);
}

void UpdateBundleDataInfo::AddSpeedQueue(int32_t speed) {
  if (speedCount_ >= speedAvgCount) {
    // Moving the head drops the oldest sample, and the slot this frees is the one written next.
    speedHead_ = (speedHead_ + 1) % speedAvgCount;
    --speedCount_;
  }
  speedRing_[(speedHead_ + speedCount_) % speedAvgCount] = speed;
  ++speedCount_;
  // The mean is worked out only when somebody listens.
  if (speed_.list.empty()) return;
  const int32_t shown = DownLoadSpeed();
  for (const auto& callback : speed_.Snapshot()) CallGuarded(callback, shown);
}

std::vector<int32_t> UpdateBundleDataInfo::SpeedSamples() const {
  std::vector<int32_t> samples;
  for (int32_t i = 0; i < speedCount_; ++i) samples.push_back(speedRing_[(speedHead_ + i) % speedAvgCount]);
  return samples;
}

void UpdateBundleDataInfo::AddCRCFileInfo(std::string_view bundlePackageName, std::string_view fileName, uint32_t crc) {
  if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Build) {
    AssetLogHelper::LogError("AssetLoadMode != Build 不涉及更新");
    return;
  }
  CrcTable* table = PackageCRCDictionary.Find(bundlePackageName);
  if (!table) {
    AssetLogHelper::LogError("获取索引号没有找到分包: " + std::string(bundlePackageName));
    return;
  }
  // A cancelled run leaves table and log alone, and returning here also avoids a misleading "not
  // open" error for writers that were closed by the cancel.
  if (Cancel) return;
  // The record on disk says the file now has this CRC; the table says the same.
  if (auto it = table->find(fileName); it != table->end())
    it->second = crc;
  else
    table->emplace(std::string(fileName), crc);
  std::unique_ptr<CrcLogWriter>* writer = PackageCRCFile.Find(bundlePackageName);
  if (!writer || !*writer || !(*writer)->IsOpen()) {
    AssetLogHelper::LogError("CRC log of package " + std::string(bundlePackageName) + " is not open");
    return;
  }
  (*writer)->Append(fileName, crc, UpdateTime);
}

void UpdateBundleDataInfo::CancelUpdate() {
  if (Cancel) return;
  // Set before the callbacks run, so a callback that cancels again returns at once instead of
  // starting a second round.
  Cancel = true;
  for (const auto& callback : error_.Snapshot()) CallGuarded(callback);
  DestroySelf();
}

void UpdateBundleDataInfo::CloseCrcWriters() {
  for (auto& [name, writer] : PackageCRCFile) {
    if (!writer) continue;
    try {
      writer->Close();
    } catch (const std::exception& e) {
      // A writer that fails to close does not keep the remaining ones from being closed.
      AssetLogHelper::LogError(e);
    }
  }
  PackageCRCFile.clear();
}

void UpdateBundleDataInfo::DestroySelf() {
  CloseCrcWriters();
  UnregisterProgressTick();
  progress_.list.clear();
  finish_.list.clear();
  speed_.list.clear();
  error_.list.clear();
}

void UpdateBundleDataInfo::RaiseDownLoadFinish() {
  for (const auto& callback : finish_.Snapshot()) CallGuarded(callback);
}

void UpdateBundleDataInfo::RegisterProgressTick() {
  // A second registration would smooth twice per tick and lose the first token, leaving that
  // action impossible to remove.
  if (progressTick_ != 0) return;
  // A weak pointer, so the tick does not keep the record alive. The record must already be owned
  // by a shared_ptr; otherwise this is empty and the tick does nothing.
  std::weak_ptr<UpdateBundleDataInfo> self = weak_from_this();
  progressTick_ = AssetComponent::AddDownLoadAction([self](float dt) {
    if (auto info = self.lock()) info->UpdateProgress(dt);
  });
}

void UpdateBundleDataInfo::UnregisterProgressTick() {
  if (progressTick_ == 0) return;
  AssetComponent::RemoveDownLoadAction(progressTick_);
  progressTick_ = 0;
}

}  // namespace Vessa
