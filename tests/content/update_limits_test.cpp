// A hostile content server cannot exhaust the device or hold the update: a body longer than declared is
// cut off as it arrives, a transfer under the minimum speed or past its deadline fails its attempt, and
// bodies are streamed to disk rather than kept in memory.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "content/download_bundle_helper.h"
#include "content/update_fixture.h"

namespace update_test {
namespace {

using Seconds = std::chrono::duration<double>;

class UpdateLimitsTest : public UpdateTest {
 protected:
  // Frames until the task completes or `limitSeconds` of real time passed; false (with a failure) then.
  template <class T>
  bool RunWithin(const Vessa::LoadTask<T>& task, double limitSeconds) {
    const auto start = std::chrono::steady_clock::now();
    while (!task.IsCompleted() && Seconds(std::chrono::steady_clock::now() - start).count() < limitSeconds) {
      Engine::WebRequests::WaitForCompletion(0.05);
      Frame();
    }
    if (!task.IsCompleted()) ADD_FAILURE() << "still running after " << limitSeconds << " s: a server held it";
    return task.IsCompleted();
  }
};

struct HostileCase {
  const char* name;
  const char* path;  // the served path the fault applies to
  nlohmann::json rule;
  std::function<void()> settings;
  const char* logged;  // why the attempt failed
};

// Each fault against a bundle file and a log; every case ends its run with failure well within the limit
// its settings give, keeps the previous content and leaves no part of the body behind.
TEST_F(UpdateLimitsTest, HostileBodiesEndTheirAttemptWithinTheirLimits) {
  std::string large(256 * 1024, 'x');
  for (size_t i = 0; i < large.size(); i += 997) large[i] = static_cast<char>('a' + i % 26);
  Publish(2, {{"a.ab", large}, {"b.ab", "b"}});
  StartServer();
  const HostileCase cases[] = {
      {"an endless body", "Main/a.ab", {{"fault", "endless"}}, [] {}, "longer than the"},
      {"an endless load log",
       "Main/FileLogs.txt",
       {{"fault", "endless"}},
       [] { AssetComponentConfig::MaxLogBytes = 1 << 20; },
       "longer than the"},
      {"one byte per second", "Main/a.ab", {{"fault", "trickle"}, {"rate", 1}}, [] {}, "Operation too slow"},
      {"above the minimum speed, past the deadline",
       "Main/a.ab",
       {{"fault", "trickle"}, {"rate", 16384}},
       [] {
         AssetComponentConfig::DownLoadDeadlineSeconds = 1;
         AssetComponentConfig::DownLoadDeadlineBytesPerSecond = 1 << 30;
       },
       "imed out"},
  };
  for (const HostileCase& hostile : cases) {
    SCOPED_TRACE(hostile.name);
    std::filesystem::remove_all(Writable());
    AssetComponentConfig::ReDownLoadCount = 1;
    AssetComponentConfig::DownLoadStallSeconds = 1;
    AssetComponentConfig::DownLoadMinBytesPerSecond = 4096;
    hostile.settings();
    server->SetRules({{hostile.path, hostile.rule}});
    server->ResetStats();
    auto info = Check(false);
    ASSERT_TRUE(info);
    const FolderState before = OutsideDataFolder();
    auto task = AssetComponent::DownLoadUpdate(info);
    ASSERT_TRUE(RunWithin(task, 20));
    EXPECT_FALSE(task.Result());
    EXPECT_TRUE(Logged(hostile.logged)) << testing::PrintToString(log->Texts());
    // What the server pushed before the cut: the body's limit plus what the sockets buffer, not gigabytes.
    EXPECT_LT(server->GetStats().sent[hostile.path], int64_t{64} << 20);
    EXPECT_FALSE(std::filesystem::exists(Writable("VersionLogs.txt")));
    EXPECT_FALSE(std::filesystem::exists(Writable("FileLogs.txt")));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Writable()))
      EXPECT_FALSE(entry.path().string().ends_with(".kavra-part")) << entry.path();
    if (std::string_view(hostile.path) == "Main/a.ab") {
      EXPECT_FALSE(std::filesystem::exists(Writable("a.ab")));
    }
    ExpectNothingWrittenOutsideDataFolder(before);
    AssetComponentConfig::ResetToDefaults();
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
    AssetComponentConfig::SetLocalBundlePath((folder.Path() / "shipped").string());
    AssetComponentConfig::SetHotfixPath((folder.Path() / "writable").string());
    AssetComponentConfig::BundleServerUrl = server->Url();
  }
}

// The transfer options follow the deployment settings: the speed floor, and a deadline from the declared
// size (a log counts as MaxLogBytes long).
TEST_F(UpdateLimitsTest, TransferOptionsFollowTheSettings) {
  AssetComponentConfig::DownLoadStallSeconds = 10;
  AssetComponentConfig::DownLoadMinBytesPerSecond = 2048;
  AssetComponentConfig::DownLoadDeadlineSeconds = 30;
  AssetComponentConfig::DownLoadDeadlineBytesPerSecond = 1000;
  AssetComponentConfig::MaxLogBytes = 5000;
  const Engine::WebRequestOptions file = Vessa::DownloadBundleHelper::TransferOptions(20000);
  EXPECT_EQ(file.stallSeconds, 10);
  EXPECT_EQ(file.stallBytesPerSecond, 2048);
  EXPECT_EQ(file.maxBodyBytes, 20000);
  EXPECT_DOUBLE_EQ(file.deadlineSeconds, 50);
  const Engine::WebRequestOptions log = Vessa::DownloadBundleHelper::TransferOptions(-1);
  EXPECT_EQ(log.maxBodyBytes, 5000);
  EXPECT_DOUBLE_EQ(log.deadlineSeconds, 35);
  AssetComponentConfig::DownLoadDeadlineSeconds = 0;
  EXPECT_EQ(Vessa::DownloadBundleHelper::TransferOptions(20000).deadlineSeconds, 0) << "0 = no deadline";
}

}  // namespace
}  // namespace update_test
