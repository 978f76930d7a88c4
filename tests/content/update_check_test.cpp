// The update check against a loopback content server: the load modes, the version road's decision table,
// the CRC road's batches, a server older than the device, nothing to fetch, and logs it must refuse.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/crc32.h"
#include "content/crc_log.h"
#include "content/update_fixture.h"
#include "engine/test_web_backend.h"

namespace update_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

uint32_t Crc(const std::string& bytes) { return Vessa::Crc32Mpeg2::Compute(bytes); }

TEST_F(UpdateTest, OutsideBuildNothingIsFetchedAndLocalReadsTheShippedFolder) {
  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Local;
  auto local = AssetComponent::CheckAllBundlePackageUpdate({{kPackage, true}});
  ASSERT_TRUE(local.IsCompleted()) << "nothing to wait for outside Build";
  EXPECT_FALSE(local.Result()->NeedUpdate);
  EXPECT_EQ(AssetComponentConfig::HotfixPath(), AssetComponentConfig::LocalBundlePath());

  AssetComponentConfig::AssetLoadMode = AssetLoadMode::Develop;
  auto develop = AssetComponent::CheckAllBundlePackageUpdate({{kPackage, true}});
  ASSERT_TRUE(develop.IsCompleted());
  EXPECT_FALSE(develop.Result()->NeedUpdate);
  EXPECT_TRUE(develop.Result()->PackageToVersion.empty());
  EXPECT_TRUE(Logged("AssetLoadMode = AssetLoadMode.Develop 只能在编辑器下运行"));
}

// The version road: never recorded, recorded with another CRC, recorded with the server's CRC but the
// copy that would be read is gone; shipped files that match the server are left alone.
TEST_F(UpdateTest, VersionRoadFetchesWhatTheDeviceLacks) {
  Ship(1, {{"same.ab", "same"}, {"changed.ab", "old"}, {"deleted.ab", "shipped text"}, {"kept.ab", "kept v1"}});
  const auto published = Publish(2, {{"same.ab", "same"},
                                     {"changed.ab", "new"},
                                     {"deleted.ab", "server text"},
                                     {"kept.ab", "kept v2"},
                                     {"added.ab", "added"}});
  StartServer();
  // An earlier update fetched deleted.ab and kept.ab with the server's CRC; deleted.ab was removed since.
  std::filesystem::create_directories(Writable());
  std::string crcLog = "\n";
  for (const auto& bundle : published.bundles)
    if (bundle.name == "deleted.ab" || bundle.name == "kept.ab")
      crcLog += Vessa::FormatCrcLogRecord(bundle.name, bundle.crc, "t") + "\n";
  WriteFile(Writable("CRCLog.txt"), crcLog);
  WriteFile(Writable("kept.ab"), ReadFile(Served("kept.ab")));

  auto info = Check(false);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->NeedUpdate);
  EXPECT_THAT(ToFetch(*info), ElementsAre("added.ab", "changed.ab", "deleted.ab")) << "in the server log's order";
  EXPECT_EQ(info->NeedDownLoadBundleCount, 3);
  int64_t size = 0;
  for (const auto& bundle : published.bundles)
    if (bundle.name == "changed.ab" || bundle.name == "deleted.ab" || bundle.name == "added.ab") size += bundle.size;
  EXPECT_EQ(info->NeedUpdateSize, size);
  EXPECT_EQ(info->GetVersion(kPackage), (UpdateBundleDataInfo::VersionPair{1, 2})) << "shipped log, then server";
  EXPECT_EQ(info->PackageCRCFile.size(), 1u) << "the writer stays open for the download";
}

TEST_F(UpdateTest, FirstStartCreatesTheCrcLogAndTrustsTheShippedFiles) {
  Ship(1, {{"a.ab", "a"}, {"b.ab", "b"}});
  Publish(1, {{"a.ab", "a"}, {"b.ab", "b2"}});
  StartServer();
  auto info = Check(false);
  ASSERT_TRUE(info);
  EXPECT_EQ(ReadFile(Writable("CRCLog.txt")), "\n");
  EXPECT_THAT(ToFetch(*info), ElementsAre("b.ab"));

  // No shipped package at all: version 0 and every file fetched.
  std::filesystem::remove_all(Shipped());
  std::filesystem::remove_all(Writable());
  auto bare = Check(false);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->GetVersion(kPackage), (UpdateBundleDataInfo::VersionPair{0, 1}));
  EXPECT_THAT(ToFetch(*bare), ElementsAre("a.ab", "b.ab"));
}

TEST_F(UpdateTest, ADamagedDeviceVersionLogCountsAsVersionZero) {
  Publish(3, {{"a.ab", "a"}});
  StartServer();
  WriteFile(Writable("VersionLogs.txt"), "");
  auto info = Check(false);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetVersion(kPackage), (UpdateBundleDataInfo::VersionPair{0, 3}));
  EXPECT_THAT(ToFetch(*info), ElementsAre("a.ab"));
}

// The CRC road reads the copy that would be loaded, whatever the CRC log says, and a copy it cannot read
// is always fetched (also when the server lists CRC 0 for it).
TEST_F(UpdateTest, CrcRoadComparesTheFilesThemselves) {
  Ship(1, {{"a.ab", "a"}, {"b.ab", "b"}, {"c.ab", "c"}});
  Publish(2, {{"a.ab", "a"}, {"b.ab", "b"}, {"c.ab", "c"}});
  // The writable copy of b.ab is damaged; the CRC log claims it is fine.
  WriteFile(Writable("b.ab"), "damaged");
  WriteFile(Writable("CRCLog.txt"), "\nb.ab|" + std::to_string(Crc(ReadFile(Served("b.ab")))) + "|t\n");
  // missing.ab is on neither side and listed with CRC 0.
  std::string log = ReadFile(Served("VersionLogs.txt"));
  log += "missing.ab|0|0\n";
  WriteFile(Served("VersionLogs.txt"), log);
  StartServer();

  auto info = Check(true);
  ASSERT_TRUE(info);
  EXPECT_THAT(ToFetch(*info), ElementsAre("b.ab", "missing.ab"));
}

// Batches of five reads: with the scripted backend every read takes one pump, so the reads in flight
// after each pump are the batch sizes (blank lines count but read nothing).
TEST_F(UpdateTest, CrcRoadReadsInBatchesOfFive) {
  struct Case {
    int files;
    std::vector<int> batches;
  };
  for (const Case& c : {Case{12, {5, 5, 2}}, Case{10, {5, 5}}, Case{0, {}}}) {
    SCOPED_TRACE(c.files);
    auto web = std::make_shared<Engine::TestWebBackend>();
    web->ServeLocalFiles(true);
    Engine::ScopedWebBackend scoped(web);
    AssetComponentConfig::BundleServerUrl = "http://content.test/";
    std::filesystem::remove_all(Shipped());
    std::string remote = "t|2|False";
    for (int i = 0; i < c.files; ++i) {
      const std::string name = "f" + std::to_string(i) + ".ab";
      WriteFile(Shipped(name), name);
      remote += "\n" + name + "|" + std::to_string(name.size()) + "|" + std::to_string(Crc(name));
    }
    web->SetBody("http://content.test/Main/VersionLogs.txt", remote);
    WriteFile(Shipped("VersionLogs.txt"), remote);  // the device's logs describe its files

    auto task = AssetComponent::CheckAllBundlePackageUpdate({{kPackage, true}});
    std::vector<int> inFlight;
    for (int frame = 0; frame < 20 && !task.IsCompleted(); ++frame) {
      Frame();
      if (web->InFlight() > 0) inFlight.push_back(web->InFlight());
    }
    ASSERT_TRUE(task.IsCompleted());
    ASSERT_FALSE(task.IsFaulted());
    // The first entry is the device's version log.
    ASSERT_FALSE(inFlight.empty());
    EXPECT_EQ(std::vector<int>(inFlight.begin() + 1, inFlight.end()), c.batches);
    for (int i = 0; i < c.files; ++i) EXPECT_EQ(web->GetCount((Shipped("f" + std::to_string(i) + ".ab")).string()), 1);
    EXPECT_THAT(ToFetch(*task.Result()), IsEmpty());
    EXPECT_TRUE(task.Result()->PackageCRCFile.empty()) << "nothing to fetch closes the writers";
  }
}

TEST_F(UpdateTest, AnOlderServerIsReportedAndStillCompared) {
  Ship(5, {{"a.ab", "a"}, {"b.ab", "b"}});
  Publish(4, {{"a.ab", "a"}, {"b.ab", "older b"}});
  StartServer();
  for (bool crcRoad : {false, true}) {
    SCOPED_TRACE(crcRoad);
    log->Clear();
    auto info = Check(crcRoad);
    ASSERT_TRUE(info);
    EXPECT_TRUE(Logged("本地版本号优先与远程版本号 5>4\nlocalBundleTime: "));
    EXPECT_TRUE(Logged("\nNote: 发送了版本回退或者忘了累进版本号"));
    EXPECT_THAT(ToFetch(*info), ElementsAre("b.ab"));
  }
}

TEST_F(UpdateTest, NothingToFetchClosesTheWriters) {
  Ship(1, {{"a.ab", "a"}});
  Publish(1, {{"a.ab", "a"}});
  StartServer();
  for (bool crcRoad : {false, true}) {
    auto info = Check(crcRoad);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->NeedUpdate);
    EXPECT_TRUE(info->PackageCRCFile.empty());
    EXPECT_EQ(info->GetVersion(kPackage), (UpdateBundleDataInfo::VersionPair{1, 1}));
  }
  // The writer was closed, so the file can be replaced and removed freely.
  EXPECT_EQ(ReadFile(Writable("CRCLog.txt")), "\n");
}

TEST_F(UpdateTest, AnUnknownPackageIsLeftOutWithALine) {
  StartServer();
  auto info = Check(false);
  ASSERT_TRUE(info);
  EXPECT_TRUE(Logged("Main获取更新索引列表失败"));
  EXPECT_TRUE(Logged("未找到远程分包: Main"));
  EXPECT_FALSE(info->NeedUpdate);
  EXPECT_FALSE(info->GetVersion(kPackage).has_value());
  EXPECT_EQ(server->GetStats().Gets("Main/VersionLogs.txt"), 3) << "ReDownLoadCount attempts";
}

// Names that leave the package folder, repeated names and short lines fail the check (both roads) and
// never leave it waiting.
TEST_F(UpdateTest, AServerLogItMustRefuseFailsTheCheck) {
  StartServer();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"escape", "t|2|False\n../evil.ab|1|1\n"},
      {"rooted", "t|2|False\n/etc/evil|1|1\n"},
      {"inner dots", "t|2|False\nsub\\..\\..\\evil.ab|1|1\n"},
      {"repeated", "t|2|False\na.ab|1|1\na.ab|1|1\n"},
      {"short line", "t|2|False\na.ab|1\n"},
      {"short header", "t|2\na.ab|1|1\n"},
      {"bad version", "t|two|False\n"},
  };
  for (const auto& [what, text] : cases) {
    for (bool crcRoad : {false, true}) {
      SCOPED_TRACE(what + (crcRoad ? " (CRC road)" : " (version road)"));
      WriteFile(Served("VersionLogs.txt"), text);
      auto task = AssetComponent::CheckAllBundlePackageUpdate({{kPackage, crcRoad}});
      ASSERT_TRUE(RunUntil(task, 400));
      EXPECT_TRUE(task.IsFaulted());
      EXPECT_FALSE(std::filesystem::exists(folder.Path() / "writable" / "evil.ab"));
    }
  }
}

}  // namespace
}  // namespace update_test
