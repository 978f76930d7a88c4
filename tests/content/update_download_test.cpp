// The download against a loopback content server: exactly the differing bundles, at most eight at once,
// each checked against its version-log line and moved into place, CRC records, the logs replaced with the
// version log last; faults that end it with failure, an interrupted run, and the run record itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/crc32.h"
#include "content/crc_log.h"
#include "content/durable_file.h"
#include "content/file_store.h"
#include "content/update_fixture.h"

namespace update_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every file name under the folder, relative, with "/" between folders.
std::set<std::string> FilesUnder(const std::filesystem::path& root) {
  std::set<std::string> names;
  if (!std::filesystem::exists(root)) return names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) names.insert(std::filesystem::relative(entry.path(), root).generic_string());
  return names;
}

// A file store pool that only queues its jobs, for the test to run; the default pool is back when it goes.
struct QueuedStorePool {
  std::vector<std::function<void()>> jobs;
  QueuedStorePool() {
    Vessa::SetFileStorePool([this](std::function<void()> job) { jobs.push_back(std::move(job)); });
  }
  ~QueuedStorePool() { Vessa::SetFileStorePool(nullptr); }
  QueuedStorePool(const QueuedStorePool&) = delete;
  QueuedStorePool& operator=(const QueuedStorePool&) = delete;
  // A job may hand the next one to the pool while it runs: it runs from a copy.
  void Run(size_t i) { std::function<void()>(jobs.at(i))(); }
};

class UpdateDownloadTest : public UpdateTest {
 protected:
  // Frames (waiting for transfers between them) until the pool holds a job, bounded.
  void FramesUntilAStoreJob(const QueuedStorePool& pool) {
    for (int i = 0; i < 200 && pool.jobs.empty(); ++i) {
      Engine::WebRequests::WaitForCompletion(0.05);
      Frame();
    }
  }
  // Version 1 shipped with 10 bundles; version 2 on the server changes three and adds twelve.
  static Bundles VersionTwo() {
    Bundles v2 = NumberedBundles(10);
    for (const char* changed : {"b001.ab", "b004.ab", "b009.ab"}) v2[changed] = std::string("v2 of ") + changed;
    for (int i = 0; i < 12; ++i) v2["new" + std::to_string(100 + i) + ".ab"] = "new " + std::to_string(i);
    return v2;
  }
  void PublishTwoVersions() {
    Ship(1, NumberedBundles(10));
    Publish(2, VersionTwo());
  }
  static std::vector<std::string> Changed() {
    std::vector<std::string> names = {"b001.ab", "b004.ab", "b009.ab"};
    for (int i = 0; i < 12; ++i) names.push_back("new" + std::to_string(100 + i) + ".ab");
    return names;
  }
  // The CRC records of the writable CRC log, by name.
  Vessa::CrcTable CrcRecords() const {
    Vessa::CrcTable table;
    Vessa::ReadCrcLog(ReadFile(Writable("CRCLog.txt")), table);
    return table;
  }
};

TEST_F(UpdateDownloadTest, FetchesExactlyTheDifferingBundlesAndReplacesTheLogs) {
  PublishTwoVersions();
  StartServer();
  server->SetRules({{"Main/*.ab", {{"fault", "delay"}, {"delay", 0.05}}}});
  auto info = Check(false);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->NeedDownLoadBundleCount, 15);
  server->ResetStats();
  std::vector<float> progress;
  int finished = 0;
  info->AddProgressCallback([&](float p) { progress.push_back(p); });
  info->AddDownLoadFinishCallback([&] { ++finished; });

  ASSERT_EQ(Download(info), true);
  const auto stats = server->GetStats();
  for (const std::string& name : Changed()) EXPECT_EQ(stats.Gets("Main/" + name), 1) << name;
  for (const char* same : {"b000.ab", "b002.ab", "b008.ab"}) EXPECT_EQ(stats.Gets(std::string("Main/") + same), 0);
  EXPECT_LE(stats.peak, 8) << "MaxDownLoadCount";
  EXPECT_GE(stats.peak, 2) << "transfers overlap";
  EXPECT_EQ(stats.Gets("Main/VersionLogs.txt"), 0) << "the log the check compared against is stored";
  for (const char* log : {"Main/FileLogs.txt", "Main/DependLogs.txt", "Main/GroupLogs.txt"})
    EXPECT_EQ(stats.Gets(log), 1) << log;

  // Files in place with the server's bytes, a CRC record each, no temporary files left.
  const Vessa::CrcTable records = CrcRecords();
  for (const std::string& name : Changed()) {
    EXPECT_EQ(ReadFile(Writable(name)), ReadFile(Served(name))) << name;
    ASSERT_TRUE(records.count(name)) << name;
    EXPECT_EQ(records.at(name), Vessa::Crc32Mpeg2::Compute(ReadFile(Served(name))));
  }
  for (const std::string& file : FilesUnder(Writable())) EXPECT_EQ(file.find(".kavra-part"), std::string::npos);
  for (const char* log : {"FileLogs.txt", "DependLogs.txt", "GroupLogs.txt", "VersionLogs.txt"})
    EXPECT_EQ(ReadFile(Writable(log)), ReadFile(Served(log)) + "\n") << log;

  EXPECT_TRUE(info->FinishUpdate);
  EXPECT_EQ(info->FinishDownLoadBundleCount, 15);
  EXPECT_EQ(info->FinishUpdateSize, info->NeedUpdateSize);
  EXPECT_EQ(info->SmoothProgress, 100);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "the shown progress never goes back";
  EXPECT_FALSE(info->ProgressTickRegistered());
  EXPECT_TRUE(info->PackageCRCFile.empty());
  EXPECT_TRUE(Logged("下载完成"));

  // A second start fetches nothing, on either road.
  for (bool crcRoad : {false, true}) {
    auto again = Check(crcRoad);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->NeedUpdate) << (crcRoad ? "CRC road" : "version road");
    EXPECT_EQ(again->GetVersion(kPackage), (UpdateBundleDataInfo::VersionPair{2, 2}));
  }

  // A new version with one changed bundle fetches only that one.
  Bundles v3 = VersionTwo();
  v3["new105.ab"] = "v3";
  Publish(3, v3);
  server->ResetStats();
  auto third = Check(false);
  ASSERT_TRUE(third);
  EXPECT_THAT(ToFetch(*third), ElementsAre("new105.ab"));
  ASSERT_EQ(Download(third), true);
  EXPECT_EQ(server->GetStats().Gets("Main/new105.ab"), 1);
  EXPECT_EQ(ReadFile(Writable("new105.ab")), ReadFile(Served("new105.ab")));
  EXPECT_EQ(CrcRecords().at("new105.ab"), Vessa::Crc32Mpeg2::Compute(ReadFile(Served("new105.ab"))));
}

// The package logs fetched after the files keep to MaxDownLoadCount requests at once, as the files do.
TEST_F(UpdateDownloadTest, TheLogFetchesKeepToTheTransferLimit) {
  Publish(2, {{"a.ab", "a"}, {"b.ab", "b"}});
  StartServer();
  server->SetRules({{"Main/*Logs.txt", {{"fault", "delay"}, {"delay", 0.05}}}});
  for (int32_t parallel : {1, 2}) {
    SCOPED_TRACE("MaxDownLoadCount " + std::to_string(parallel));
    std::filesystem::remove_all(Writable());
    AssetComponentConfig::MaxDownLoadCount = parallel;
    auto info = Check(false);
    ASSERT_TRUE(info);
    server->ResetStats();
    ASSERT_EQ(Download(info), true);
    const auto stats = server->GetStats();
    EXPECT_LE(stats.peak, parallel);
    for (const char* log : {"Main/FileLogs.txt", "Main/DependLogs.txt", "Main/GroupLogs.txt"})
      EXPECT_EQ(stats.Gets(log), 1) << log;
    for (const char* log : {"FileLogs.txt", "DependLogs.txt", "GroupLogs.txt", "VersionLogs.txt"})
      EXPECT_EQ(ReadFile(Writable(log)), ReadFile(Served(log)) + "\n") << log;
  }
}

TEST_F(UpdateDownloadTest, NestedNamesAreRequestedBySegmentAndStoredInSubFolders) {
  Publish(2, {{"sub\\deep dir\\c.ab", "nested"}, {"plain.ab", "plain"}});
  StartServer();
  auto info = Check(false);
  ASSERT_TRUE(info);
  ASSERT_EQ(Download(info), true);
  EXPECT_EQ(server->GetStats().Gets("Main/sub/deep dir/c.ab"), 1);
  EXPECT_EQ(ReadFile(Writable("sub/deep dir/c.ab")), ReadFile(Served("sub/deep dir/c.ab")));
  // And the next check finds it where it was stored.
  auto again = Check(true);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->NeedUpdate);
}

// The longest legal name is stored: its temporary name keeps within the file-name limit too. Temporaries
// that an earlier run left behind are gone after the next update.
TEST_F(UpdateDownloadTest, ALongNameIsStoredAndStaleTemporariesAreRemoved) {
  const std::string name = std::string(244, 'n') + ".ab";  // 247 bytes; its asset file name is 251
  Publish(2, {{name, "long"}, {"b.ab", "b"}});
  StartServer();
  WriteFile(Writable("old.ab.kavra-part"), "left by a crash");
  WriteFile(Writable("sub/other.ab.kavra-part"), "left by a crash");
  auto info = Check(false);
  ASSERT_TRUE(info);
  ASSERT_EQ(Download(info), true);
  EXPECT_EQ(ReadFile(Writable(name)), ReadFile(Served(name)));
  for (const std::string& file : FilesUnder(Writable())) EXPECT_FALSE(file.ends_with(".kavra-part")) << file;
}

TEST_F(UpdateDownloadTest, LargeFilesAreStoredLikeSmallOnes) {
  std::string large(size_t{0x200000} + 1, 'x');
  for (size_t i = 0; i < large.size(); i += 4096) large[i] = static_cast<char>('a' + i / 4096 % 26);
  Publish(2, {{"large.ab", large}, {"small.ab", "small"}});
  StartServer();
  auto info = Check(false);
  ASSERT_TRUE(info);
  ASSERT_GT(std::filesystem::file_size(Served("large.ab")), 0x200000u);
  ASSERT_EQ(Download(info), true);
  EXPECT_EQ(ReadFile(Writable("large.ab")), ReadFile(Served("large.ab")));
  EXPECT_EQ(CrcRecords().at("large.ab"), Vessa::Crc32Mpeg2::Compute(ReadFile(Served("large.ab"))));
  EXPECT_EQ(AssetComponent::DownLoadActionCount(), 0u) << "the write's poll is gone";
}

// Fetched files are moved into place by jobs of the installed store pool, which the test runs itself: a
// file is counted when fetched, in place once its job ran, and recorded by the next tick; the run's end
// places what no job has taken yet.
TEST_F(UpdateDownloadTest, FetchedFilesAreStoredByTheInstalledPool) {
  std::string large(size_t{0x200000} + 1, 'x');
  for (size_t i = 0; i < large.size(); i += 4096) large[i] = static_cast<char>('a' + i / 4096 % 26);
  Publish(2, {{"a.ab", large}, {"b.ab", "b"}});
  StartServer();
  server->SetRules({{"Main/b.ab", {{"fault", "delay"}, {"delay", 0.2}}}});
  AssetComponentConfig::MaxDownLoadCount = 1;
  QueuedStorePool pool;
  auto info = Check(false);
  ASSERT_TRUE(info);
  auto task = AssetComponent::DownLoadUpdate(info);
  FramesUntilAStoreJob(pool);
  ASSERT_EQ(pool.jobs.size(), 1u) << "a.ab fetched";
  EXPECT_EQ(info->FinishDownLoadBundleCount, 1);
  EXPECT_EQ(AssetComponent::FileWritesInFlight(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Writable("a.ab"))) << "not moved before its job runs";
  EXPECT_FALSE(CrcRecords().count("a.ab"));

  pool.Run(0);
  EXPECT_EQ(AssetComponent::FileWritesInFlight(), 0u);
  EXPECT_EQ(ReadFile(Writable("a.ab")), ReadFile(Served("a.ab")));
  Frame();
  EXPECT_EQ(CrcRecords().at("a.ab"), Vessa::Crc32Mpeg2::Compute(ReadFile(Served("a.ab")))) << "recorded by the tick";

  ASSERT_TRUE(RunUntil(task));
  EXPECT_TRUE(task.Result());
  ASSERT_EQ(pool.jobs.size(), 2u) << "b.ab handed to the pool too";
  EXPECT_EQ(ReadFile(Writable("b.ab")), ReadFile(Served("b.ab"))) << "placed by the run's wait for its last store";
  EXPECT_TRUE(CrcRecords().count("b.ab"));
  pool.Run(1);  // finds nothing left to write
  EXPECT_EQ(AssetComponent::FileWritesInFlight(), 0u);
  EXPECT_EQ(AssetComponent::DownLoadActionCount(), 0u);
}

// A file that cannot be written or moved into place ends the run with failure, the same way and with the same
// logs whether its body is kept in memory or streams to its file: no further attempt (a local failure is not
// the server's to mend). The files fetched before keep their records and no temporary stays.
TEST_F(UpdateDownloadTest, AFileThatCannotBeStoredEndsTheRunWithFailure) {
  std::string large(size_t{0x200000} + 1, 'b');
  for (size_t i = 0; i < large.size(); i += 4096) large[i] = static_cast<char>('a' + i / 4096 % 26);
  const std::string part = Vessa::PartFileOf(Writable("b.ab")).string();
  struct Case {
    const char* obstacle;
    std::string logged;
  };
  AssetComponentConfig::MaxDownLoadCount = 1;  // a.ab is fetched before b.ab
  const Case cases[] = {
      {"b.ab/in the way", "cannot replace \"" + Writable("b.ab").string() + "\": "},
      {"b.ab.kavra-part/in the way", "cannot create the body file \"" + part + "\": Is a directory"},
  };
  for (const std::string& body : {std::string("b"), large}) {
    Publish(2, {{"a.ab", "a"}, {"b.ab", body}, {"c.ab", "c"}});
    StartServer();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.obstacle) + (body.size() > 1 ? ", streamed" : ", in memory"));
      std::filesystem::remove_all(Writable());
      WriteFile(Writable(c.obstacle), "a folder where b.ab or its temporary goes");
      auto info = Check(false);
      ASSERT_TRUE(info);
      int errors = 0;
      info->AddErrorCancelCallback([&] { ++errors; });
      log->Clear();
      ASSERT_EQ(Download(info), false);
      EXPECT_TRUE(Logged(c.logged));
      EXPECT_EQ(CountLogged("更新文件写入失败: b.ab"), 1u);
      EXPECT_FALSE(Logged("下载Bundle失败")) << "not fetched again";
      EXPECT_FALSE(Logged("下载资源失败"));
      EXPECT_EQ(errors, 1);
      const Vessa::CrcTable records = CrcRecords();
      EXPECT_FALSE(records.count("b.ab"));
      EXPECT_EQ(ReadFile(Writable("a.ab")), ReadFile(Served("a.ab")));
      EXPECT_TRUE(records.count("a.ab")) << "fetched before";
      // c.ab may have been fetched before the failure was seen: then it is in place and recorded.
      if (records.count("c.ab")) {
        EXPECT_EQ(ReadFile(Writable("c.ab")), ReadFile(Served("c.ab")));
      }
      for (const std::string& file : FilesUnder(Writable())) EXPECT_FALSE(file.ends_with(".kavra-part")) << file;
      EXPECT_FALSE(std::filesystem::exists(Writable("VersionLogs.txt")));
      EXPECT_EQ(AssetComponent::DownLoadActionCount(), 0u);
      EXPECT_EQ(AssetComponent::FileWritesInFlight(), 0u);
    }
  }
}

// A small body is written to its temporary file by one pool job and moved into place by the next; in
// between the file is neither in place nor recorded, and a run cancelled then leaves neither it nor its
// temporary.
TEST_F(UpdateDownloadTest, AWrittenBodyIsRecordedOnlyOnceInPlace) {
  Publish(2, {{"a.ab", "a"}, {"b.ab", "b"}});
  StartServer();
  server->SetRules({{"Main/b.ab", {{"fault", "delay"}, {"delay", 0.2}}}});
  AssetComponentConfig::MaxDownLoadCount = 1;
  QueuedStorePool pool;
  const std::filesystem::path part = Vessa::PartFileOf(Writable("a.ab"));
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled before the placement" : "placed");
    std::filesystem::remove_all(Writable());
    pool.jobs.clear();
    auto info = Check(false);
    ASSERT_TRUE(info);
    auto task = AssetComponent::DownLoadUpdate(info);
    FramesUntilAStoreJob(pool);
    ASSERT_EQ(pool.jobs.size(), 1u) << "a.ab fetched";
    EXPECT_FALSE(std::filesystem::exists(part)) << "the network side wrote no file";

    pool.Run(0);
    ASSERT_EQ(pool.jobs.size(), 2u) << "the written file goes on to be placed";
    EXPECT_EQ(ReadFile(part), ReadFile(Served("a.ab")));
    Frame();
    EXPECT_FALSE(std::filesystem::exists(Writable("a.ab")));
    EXPECT_FALSE(CrcRecords().count("a.ab")) << "not recorded before it is in place";
    EXPECT_EQ(AssetComponent::FileWritesInFlight(), 1u);

    if (cancel) info->CancelUpdate();
    pool.Run(1);
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_EQ(AssetComponent::FileWritesInFlight(), 0u);
    EXPECT_EQ(std::filesystem::exists(Writable("a.ab")), !cancel);
    if (!cancel) {
      Frame();
      EXPECT_EQ(CrcRecords().at("a.ab"), Vessa::Crc32Mpeg2::Compute(ReadFile(Served("a.ab"))));
    }
    ASSERT_TRUE(RunUntil(task));
    EXPECT_EQ(task.Result(), !cancel);
    if (cancel) {
      EXPECT_FALSE(CrcRecords().count("a.ab"));
    }
    for (size_t i = 2; i < pool.jobs.size(); ++i) pool.Run(i);  // b.ab's, placed by the run's end already
    EXPECT_EQ(AssetComponent::FileWritesInFlight(), 0u);
    EXPECT_EQ(AssetComponent::DownLoadActionCount(), 0u);
  }
}

// A body given up before its write job ran was never written: the job leaves the temporary of that name
// alone, which by then may be a later run's download of the same file.
TEST_F(UpdateDownloadTest, ABodyGivenUpBeforeItsWriteLeavesTheTemporaryAlone) {
  QueuedStorePool pool;
  const std::filesystem::path target = Writable("a.ab");
  const std::filesystem::path part = Vessa::PartFileOf(target);
  std::string error;
  Vessa::WriteFileOnPool(
      {'o', 'l', 'd'}, part, target, [] { return true; }, [&](const std::string& e) { error = e; });
  WriteFile(part, "a later run's download");
  ASSERT_EQ(pool.jobs.size(), 1u);
  pool.Run(0);
  for (size_t i = 1; i < pool.jobs.size(); ++i) pool.Run(i);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(part), "a later run's download");
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(AssetComponent::FileWritesInFlight(), 0u);
}

// A body that does not match its version-log line is a failed attempt: the next attempt may succeed.
TEST_F(UpdateDownloadTest, ABadBodyIsRefusedAndFetchedAgain) {
  Publish(2, {{"a.ab", "a"}, {"b.ab", "b"}});
  StartServer();
  for (const char* fault : {"corrupt", "short"}) {
    SCOPED_TRACE(fault);
    std::filesystem::remove_all(Writable());
    server->SetRules({{"Main/a.ab", {{"fault", fault}, {"times", 2}}}});
    server->ResetStats();
    auto info = Check(false);
    ASSERT_TRUE(info);
    ASSERT_EQ(Download(info), true);
    EXPECT_EQ(server->GetStats().Gets("Main/a.ab"), 3);
    EXPECT_EQ(ReadFile(Writable("a.ab")), ReadFile(Served("a.ab")));
    EXPECT_TRUE(Logged("differs from the version log's"));
  }
}

// A file that fails every attempt ends the run with failure: exactly ReDownLoadCount GETs, the error
// callback once, nothing stored under its name, no further file started, the version log untouched.
TEST_F(UpdateDownloadTest, AFileThatFailsEveryAttemptEndsTheRunWithFailure) {
  Publish(2, {{"a.ab", "a"}, {"b.ab", "b"}, {"c.ab", "c"}});
  StartServer();
  AssetComponentConfig::MaxDownLoadCount = 1;  // one at a time: b.ab and c.ab wait behind a.ab
  for (const char* fault : {"404", "reset", "stall", "corrupt"}) {
    SCOPED_TRACE(fault);
    std::filesystem::remove_all(Writable());
    server->SetRules({{"Main/a.ab", {{"fault", fault}}}});
    server->ResetStats();
    auto info = Check(false);
    ASSERT_TRUE(info);
    int errors = 0;
    info->AddErrorCancelCallback([&] { ++errors; });
    ASSERT_EQ(Download(info), false);
    const auto stats = server->GetStats();
    EXPECT_EQ(stats.Gets("Main/a.ab"), 3);
    EXPECT_EQ(stats.Gets("Main/b.ab") + stats.Gets("Main/c.ab"), 0);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(info->Cancel);
    EXPECT_TRUE(info->PackageCRCFile.empty());
    EXPECT_EQ(AssetComponent::DownLoadActionCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(Writable("a.ab")));
    EXPECT_FALSE(std::filesystem::exists(Writable("VersionLogs.txt")));
    EXPECT_TRUE(Logged("下载资源失败: " + server->Url() + "Main/a.ab"));
  }
}

TEST_F(UpdateDownloadTest, AnOriginPackageGetsOnlyItsVersionLogReplaced) {
  Publish(2, {{"a.ab", "a"}});
  std::string log = ReadFile(Served("VersionLogs.txt"));
  log.replace(log.find("|False"), 6, "|origin");
  WriteFile(Served("VersionLogs.txt"), log);
  StartServer();
  auto info = Check(false);
  ASSERT_TRUE(info);
  ASSERT_EQ(Download(info), true);
  const auto stats = server->GetStats();
  for (const char* name : {"Main/FileLogs.txt", "Main/DependLogs.txt", "Main/GroupLogs.txt"})
    EXPECT_EQ(stats.Gets(name), 0) << name;
  EXPECT_EQ(ReadFile(Writable("VersionLogs.txt")), log + "\n");
  EXPECT_FALSE(std::filesystem::exists(Writable("FileLogs.txt")));
}

// The logs come after the files, the version log last: a load log that cannot be fetched leaves the old
// version log, so the next check finds the same work again.
// The files are in place but their logs are not: the old logs stay in use, and the next check fetches the
// logs alone, so the update completes against a healthy server.
TEST_F(UpdateDownloadTest, ALogThatCannotBeFetchedKeepsTheOldVersionLog) {
  Ship(1, {{"a.ab", "a"}});
  Publish(2, {{"a.ab", "a2"}});
  StartServer();
  server->SetRules({{"Main/GroupLogs.txt", {{"fault", "404"}}}});
  auto info = Check(false);
  ASSERT_TRUE(info);
  ASSERT_EQ(Download(info), false);
  EXPECT_TRUE(Logged("获取Log表失败, PackageName: Main"));
  EXPECT_EQ(ReadFile(Writable("a.ab")), ReadFile(Served("a.ab"))) << "the files came first";
  EXPECT_FALSE(std::filesystem::exists(Writable("VersionLogs.txt")));
  EXPECT_FALSE(std::filesystem::exists(Writable("GroupLogs.txt")));

  server->SetRules(nlohmann::json::object());
  auto again = Check(false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetVersion(kPackage), (UpdateBundleDataInfo::VersionPair{1, 2})) << "still the shipped log";
  EXPECT_THAT(ToFetch(*again), IsEmpty()) << "the CRC record of a.ab stands";
  EXPECT_TRUE(again->NeedUpdate) << "the logs are behind the files";
  server->ResetStats();
  ASSERT_EQ(Download(again), true);
  EXPECT_EQ(server->GetStats().Gets("Main/a.ab"), 0);
  for (const char* log : {"FileLogs.txt", "DependLogs.txt", "GroupLogs.txt", "VersionLogs.txt"})
    EXPECT_EQ(ReadFile(Writable(log)), ReadFile(Served(log)) + "\n") << log;
  auto third = Check(false);
  ASSERT_TRUE(third);
  EXPECT_FALSE(third->NeedUpdate);
}

// Packages commit their logs in order: the second one's failed log fetch leaves the first committed, names
// the second and leaves it its old logs.
TEST_F(UpdateDownloadTest, ALaterPackagesFailedLogLeavesTheEarlierOneCommitted) {
  const std::string extra = "Extra";
  Ship(1, {{"a.ab", "a"}});
  Ship(1, {{"x.ab", "x"}}, extra);
  Publish(2, {{"a.ab", "a2"}});
  Publish(2, {{"x.ab", "x2"}}, std::nullopt, extra);
  StartServer();
  server->SetRules({{"Extra/DependLogs.txt", {{"fault", "404"}}}});
  auto check = AssetComponent::CheckAllBundlePackageUpdate({{kPackage, false}, {extra, false}});
  ASSERT_TRUE(RunUntil(check));
  const AssetComponent::UpdateRun info = check.Result();
  ASSERT_TRUE(info);
  ASSERT_EQ(Download(info), false);
  EXPECT_TRUE(Logged("获取Log表失败, PackageName: Extra"));
  EXPECT_FALSE(Logged("获取Log表失败, PackageName: Main"));
  for (const char* log : {"FileLogs.txt", "DependLogs.txt", "GroupLogs.txt", "VersionLogs.txt"}) {
    EXPECT_EQ(ReadFile(Writable(log)), ReadFile(Served(log)) + "\n") << "Main's " << log;
    EXPECT_FALSE(std::filesystem::exists(Writable("../Extra/" + std::string(log)))) << "Extra's " << log;
  }
  EXPECT_EQ(ReadFile(Writable("../Extra/x.ab")), ReadFile(ServerRoot() / extra / "x.ab")) << "the files came first";
}

// The server dies mid-download: what is stored is whole and recorded, the device's logs are the old ones,
// and the next start completes the update.
TEST_F(UpdateDownloadTest, AServerKilledMidDownloadLeavesThePreviousContentUsable) {
  PublishTwoVersions();
  StartServer();
  server->SetRules({{"Main/new1*.ab", {{"fault", "delay"}, {"delay", 0.3}}}});
  auto info = Check(false);
  ASSERT_TRUE(info);
  auto task = AssetComponent::DownLoadUpdate(info);
  for (int i = 0; i < 2000 && info->FinishDownLoadBundleCount < 3 && !task.IsCompleted(); ++i) {
    Engine::WebRequests::WaitForCompletion(0.05);
    Frame();
  }
  ASSERT_GE(info->FinishDownLoadBundleCount, 3);
  ASSERT_FALSE(task.IsCompleted());
  server->Kill();
  ASSERT_TRUE(RunUntil(task));
  EXPECT_FALSE(task.Result());

  const Vessa::CrcTable records = CrcRecords();
  for (const std::string& file : FilesUnder(Writable())) {
    if (!file.ends_with(".ab")) continue;
    EXPECT_EQ(ReadFile(Writable(file)), ReadFile(Served(file))) << "whole or absent: " << file;
    EXPECT_TRUE(records.count(file)) << file;
  }
  EXPECT_FALSE(std::filesystem::exists(Writable("VersionLogs.txt")));
  EXPECT_EQ(records.size(), FilesUnder(Writable()).size() - 1) << "a record per stored file (and the log itself)";

  StartServer();
  server->ResetStats();
  auto next = Check(false);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->NeedDownLoadBundleCount, 15 - static_cast<int>(records.size()));
  ASSERT_EQ(Download(next), true);
  for (const std::string& name : Changed()) EXPECT_EQ(ReadFile(Writable(name)), ReadFile(Served(name))) << name;
  EXPECT_EQ(ReadFile(Writable("VersionLogs.txt")), ReadFile(Served("VersionLogs.txt")) + "\n");
}

TEST_F(UpdateDownloadTest, CancellingEndsTheRunAtOnce) {
  PublishTwoVersions();
  StartServer();
  AssetComponentConfig::DownLoadStallSeconds = 30;
  server->SetRules({{"Main/*.ab", {{"fault", "stall"}}}});
  auto info = Check(false);
  ASSERT_TRUE(info);
  auto task = AssetComponent::DownLoadUpdate(info);
  Frame();
  ASSERT_EQ(Engine::WebRequests::Pending(), 8u);
  info->CancelUpdate();
  ASSERT_TRUE(task.IsCompleted()) << "the cancel ends the task without waiting for the transfers";
  EXPECT_FALSE(task.Result());
  EXPECT_EQ(Engine::WebRequests::Pending(), 0u) << "the stalled transfers are dropped";
  Frame();
  // The transfers end on the network thread, which removes what they had received; wait for it, bounded.
  for (int i = 0; i < 500 && FilesUnder(Writable()) != std::set<std::string>{"CRCLog.txt"}; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(FilesUnder(Writable()), std::set<std::string>{"CRCLog.txt"}) << "nothing stored";
  ASSERT_TRUE(RunUntil(AssetComponent::DownLoadUpdate(info)));
  EXPECT_FALSE(AssetComponent::DownLoadUpdate(info).Result()) << "a cancelled record is not used again";
}

TEST_F(UpdateDownloadTest, NothingToFetchOrTheWrongModeIsAFailure) {
  auto empty = std::make_shared<UpdateBundleDataInfo>();
  auto task = AssetComponent::DownLoadUpdate(empty);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_FALSE(task.Result());
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
  EXPECT_FALSE(AssetComponent::DownLoadUpdate(empty).Result());
  EXPECT_TRUE(Logged("AssetLoadMode != AssetLoadMode.Build 不需要更新"));
}

}  // namespace
}  // namespace update_test
