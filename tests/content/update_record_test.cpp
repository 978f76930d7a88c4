// The record of one update run: progress smoothing, the speed window, the events, cancel, the version
// pair by load mode and the CRC records it writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "content/crc_log.h"
#include "content/update_fixture.h"

namespace update_test {
namespace {

using ::testing::ElementsAre;

// Each update moves the shown value by dt / 0.1 of the remaining gap, capped at the whole gap, so
// the result depends on frame time and never overshoots the target.
TEST_F(UpdateTest, ProgressClosesATenthOfASecondsShareOfTheGap) {
  struct Case {
    float dt;
    float expected;
  };
  // From 0 towards 50, a 0.05 s frame closes half the gap and gives 25, while 0.2 s would be twice
  // the gap and is held at 50.
  for (const Case& c : {Case{0.05f, 25.0f}, Case{0.2f, 50.0f}, Case{0.1f, 50.0f}, Case{0.0f, 0.0f}}) {
    UpdateBundleDataInfo info;
    info.NeedUpdateSize = 200;
    info.FinishUpdateSize = 100;  // target 50
    std::vector<float> seen;
    info.AddProgressCallback([&](float p) { seen.push_back(p); });
    info.UpdateProgress(c.dt);
    EXPECT_FLOAT_EQ(info.SmoothProgress, c.expected) << "dt " << c.dt;
    // The callback fires exactly once per update with the smoothed value, even for dt 0 when
    // nothing moved.
    EXPECT_THAT(seen, ElementsAre(info.SmoothProgress));
  }
  UpdateBundleDataInfo done;
  // The finish flag overrides both smoothing and sizes: a 1 ms frame jumps straight to 100
  // although no sizes were set.
  done.FinishUpdate = true;
  done.UpdateProgress(0.001f);
  EXPECT_EQ(done.SmoothProgress, 100);
  UpdateBundleDataInfo sizeless;  // nothing to fetch by size: a number, never NaN
  sizeless.UpdateProgress(1);
  EXPECT_EQ(sizeless.SmoothProgress, 0);
  EXPECT_FALSE(std::isnan(sizeless.Progress()));
}

// The speed is an integer mean over at most the last ten samples, multiplied by 8, and every added
// sample reports the new value to the callbacks.
TEST_F(UpdateTest, SpeedIsTheWindowMeanTimesTheParallelTransfers) {
  UpdateBundleDataInfo info;
  std::vector<int32_t> shown;
  info.AddDownLoadSpeedCallback([&](int32_t s) { shown.push_back(s); });
  EXPECT_EQ(info.DownLoadSpeed(), 0);
  // The running means are 100, 300 / 2 = 150 and 601 / 3 = 200, hence 800, 1200 and 1600.
  for (int32_t s : {100, 200, 301}) info.AddSpeedQueue(s);
  EXPECT_EQ(info.DownLoadSpeed(), 1600) << "mean 200 (integer division) × 8";
  EXPECT_THAT(shown, ElementsAre(800, 1200, 1600));
  for (int32_t s = 1; s <= 9; ++s) info.AddSpeedQueue(1000 * s);
  const std::vector<int32_t> window = info.SpeedSamples();
  ASSERT_EQ(window.size(), 10u);
  EXPECT_EQ(window.front(), 301) << "the 11th and 12th samples dropped the first two";
  EXPECT_EQ(window.back(), 9000);

  UpdateBundleDataInfo fast;
  // Both the sum of ten such samples and the mean times 8 exceed int32_t, so the arithmetic needs
  // a wider type before the clamp.
  for (int i = 0; i < 10; ++i) fast.AddSpeedQueue(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(fast.DownLoadSpeed(), std::numeric_limits<int32_t>::max()) << "clamped, not overflowed";
}

// Cancelling runs the remaining error callbacks in the order they were added, then releases the
// callbacks, the CRC writers and the progress tick.
TEST_F(UpdateTest, CancelCallsTheErrorCallbacksOnceAndDropsEverything) {
  auto info = std::make_shared<UpdateBundleDataInfo>();
  std::vector<std::string> calls;
  info->AddErrorCancelCallback([&] { calls.push_back("first"); });
  const int removed = info->AddErrorCancelCallback([&] { calls.push_back("removed"); });
  info->AddErrorCancelCallback([&] { calls.push_back("second"); });
  info->RemoveErrorCancelCallback(removed);
  info->AddProgressCallback([&](float) { calls.push_back("progress"); });
  info->PackageCRCFile.Set(kPackage, std::make_unique<Vessa::CrcLogWriter>(folder.Path() / "CRCLog.txt"));
  info->RegisterProgressTick();
  ASSERT_EQ(AssetComponent::DownLoadActionCount(), 1u);

  info->CancelUpdate();
  // The second call must be silent: an error callback that ran twice would appear twice in the
  // list below.
  info->CancelUpdate();
  EXPECT_THAT(calls, ElementsAre("first", "second"));
  EXPECT_TRUE(info->Cancel);
  EXPECT_TRUE(info->PackageCRCFile.empty());
  EXPECT_EQ(AssetComponent::DownLoadActionCount(), 0u);
  info->UpdateProgress(1);
  EXPECT_THAT(calls, ElementsAre("first", "second")) << "callbacks dropped";
}

// Frame() reaches the record through the tick driver component and AssetComponent::Tick, so this
// covers the whole path rather than a direct UpdateProgress call.
TEST_F(UpdateTest, TheTickDrivesTheProgressOnlyWhileRegistered) {
  auto info = std::make_shared<UpdateBundleDataInfo>();
  info->NeedUpdateSize = 100;
  info->FinishUpdateSize = 100;
  info->RegisterProgressTick();
  Frame(0.05f);
  EXPECT_FLOAT_EQ(info->SmoothProgress, 50);
  // Still registered, the next frame would close half of the remaining 50 and show 75.
  info->UnregisterProgressTick();
  Frame(0.05f);
  EXPECT_FLOAT_EQ(info->SmoothProgress, 50);
  info->RegisterProgressTick();
  // This is the only owner, so the registration must not keep the record alive.
  info.reset();
  Frame(0.05f);  // the record is gone: the tick must not touch it
  EXPECT_EQ(AssetComponent::DownLoadActionCount(), 0u) << "a destroyed record unregisters itself";
}

TEST_F(UpdateTest, VersionPairAndCrcRecordsFollowTheLoadMode) {
  UpdateBundleDataInfo info;
  info.PackageToVersion.Set(kPackage, {3, 4});
  EXPECT_EQ(info.GetVersion(kPackage), (UpdateBundleDataInfo::VersionPair{3, 4}));
  EXPECT_FALSE(info.GetVersion("Other").has_value());
  EXPECT_TRUE(Logged("获取索引号没有找到分包: Other"));
  // Outside Build mode even a package with a stored pair yields no version.
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
  EXPECT_FALSE(info.GetVersion(kPackage).has_value());
  EXPECT_TRUE(Logged("仅Build模式可用获取版本索引"));
  info.AddCRCFileInfo(kPackage, "a.ab", 1);
  EXPECT_TRUE(Logged("AssetLoadMode != Build 不涉及更新"));

  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
  info.UpdateTime = "2026/01/02 03:04:05";
  // Indexing is used for its side effect: it creates the package's empty CRC table.
  info.PackageCRCDictionary[kPackage];
  const auto path = folder.Path() / "CRCLog.txt";
  Vessa::CreateUpdateLogFile(path, "");
  info.PackageCRCFile.Set(kPackage, std::make_unique<Vessa::CrcLogWriter>(path));
  info.AddCRCFileInfo(kPackage, "a.ab", 12);
  // The writer is still open here, so the record has to be flushed as it is added.
  EXPECT_EQ(ReadFile(path), "\na.ab|12|2026/01/02 03:04:05\n") << "on disk at once";
  // A repeated name overwrites the entry in memory but appends a second line to the file, leaving
  // the newer CRC last.
  info.AddCRCFileInfo(kPackage, "a.ab", 34);
  EXPECT_EQ(info.PackageCRCDictionary.Find(kPackage)->at("a.ab"), 34u);
  info.AddCRCFileInfo("Other", "a.ab", 1);
  EXPECT_TRUE(Logged("获取索引号没有找到分包: Other"));
  // Setting the flag directly leaves the writer in place, so the unchanged file shows that the
  // flag alone stops the write.
  info.Cancel = true;
  info.AddCRCFileInfo(kPackage, "b.ab", 5);
  EXPECT_EQ(ReadFile(path), "\na.ab|12|2026/01/02 03:04:05\na.ab|34|2026/01/02 03:04:05\n");
}

// A record kept alive only by a download action unregisters its own tick when the action goes: removing
// the action, resetting the bundle manager and the end of the process must not touch a list that is being
// emptied (a frame-stepped player ends with such actions still registered).
TEST_F(UpdateTest, ARecordHeldByADownloadActionUnregistersSafelyWhenTheActionGoes) {
  for (const bool byReset : {false, true}) {
    SCOPED_TRACE(byReset ? "reset" : "remove");
    auto info = std::make_shared<UpdateBundleDataInfo>();
    info->RegisterProgressTick();
    // The lambda's copy of the shared pointer becomes the last owner after the reset below, so
    // destroying the action destroys the record.
    const int token = AssetComponent::AddDownLoadAction([info](float) {});
    // An unrelated action, which has to survive the removal: the count goes from 3 (tick, holder,
    // this one) to 1.
    AssetComponent::AddDownLoadAction([](float) {});
    info.reset();
    ASSERT_EQ(AssetComponent::DownLoadActionCount(), 3u);
    if (byReset) {
      AssetComponent::Reset();
      EXPECT_EQ(AssetComponent::DownLoadActionCount(), 0u);
    } else {
      AssetComponent::RemoveDownLoadAction(token);
      EXPECT_EQ(AssetComponent::DownLoadActionCount(), 1u) << "the record's tick went with it";
      // Clears the unrelated action so that the next pass starts from an empty list and again
      // counts 3.
      AssetComponent::Reset();
    }
  }
}

}  // namespace
}  // namespace update_test
