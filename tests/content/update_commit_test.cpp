// The update's one commit point: the files of a new version are in place but its logs are not (a failed
// log fetch, a crash at any step of the log commit, damaged logs later): the device never mixes logs of
// two versions, and the next start against a healthy server completes the update.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/log_commit.h"
#include "content/update_fixture.h"
#include "engine/bundle_asset.h"

namespace update_test {
namespace {

constexpr const char* kLoadLogs[] = {"FileLogs.txt", "DependLogs.txt", "GroupLogs.txt", "VersionLogs.txt"};

class UpdateCommitTest : public UpdateTest {
 protected:
  // Version 1 shipped; version 2 on the server changes a.ab and adds c.ab.
  void PublishTwoVersions() {
    Ship(1, {{"a.ab", "a one"}, {"b.ab", "b one"}});
    Publish(2, {{"a.ab", "a two"}, {"b.ab", "b one"}, {"c.ab", "c two"}});
    StartServer();
  }
  // The device as an update cut off before its logs leaves it: version 2's files, version 1's logs.
  void FilesWithoutLogs() {
    server->SetRules({{"Main/FileLogs.txt", {{"fault", "404"}}}});
    auto info = Check(false);
    ASSERT_TRUE(info);
    ASSERT_EQ(Download(info), false);
    server->SetRules(nlohmann::json::object());
    ASSERT_EQ(ReadFile(Writable("a.ab")), ReadFile(Served("a.ab")));
    for (const char* log : kLoadLogs) ASSERT_FALSE(std::filesystem::exists(Writable(log))) << log;
  }
  std::vector<Vessa::CommittedLog> ServedLogs() const {
    std::vector<Vessa::CommittedLog> logs;
    for (const char* log : kLoadLogs) logs.push_back({log, ReadFile(Served(log)) + "\n"});
    return logs;
  }
  // Which version's logs the device reads: 1 (shipped), 2 (the server's) or 0 for a mix.
  int LogsInUse() const {
    int version = -1;
    for (const char* log : kLoadLogs) {
      const bool writable = std::filesystem::exists(Writable(log));
      const int of = writable && ReadFile(Writable(log)) == ReadFile(Served(log)) + "\n" ? 2 : writable ? 0 : 1;
      version = version < 0 || version == of ? of : 0;
    }
    return version;
  }
  // A start against the server: the check, the download it asks for, the package, an asset of version 2.
  void NextStartCompletes() {
    auto info = Check(false);
    ASSERT_TRUE(info);
    if (info->NeedUpdate) {
      ASSERT_EQ(Download(info), true);
    }
    EXPECT_EQ(LogsInUse(), 2);
    auto again = Check(false);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->NeedUpdate) << "complete after one start";
    auto init = AssetComponent::Initialize(kPackage, std::nullopt);
    ASSERT_TRUE(RunUntil(init));
    ASSERT_TRUE(init.Result());
    struct UnInit {
      ~UnInit() { AssetComponent::UnInitialize(kPackage); }
    } uninit;
    auto* c = AssetComponent::Load<Engine::TextFile>("Assets/Text/c.ab.txt", std::string(kPackage));
    ASSERT_NE(c, nullptr) << "the new version's asset";
    EXPECT_EQ(c->Text(), "c two");
  }
};

TEST_F(UpdateCommitTest, AFailedLogFetchLeavesTheOldLogsAndTheNextStartCompletes) {
  PublishTwoVersions();
  const FolderState before = OutsideDataFolder();
  FilesWithoutLogs();
  EXPECT_EQ(LogsInUse(), 1);
  server->ResetStats();
  NextStartCompletes();
  const auto stats = server->GetStats();
  EXPECT_EQ(stats.Gets("Main/a.ab") + stats.Gets("Main/c.ab"), 0) << "the files were current";
  EXPECT_EQ(stats.Gets("Main/FileLogs.txt"), 1);
  ExpectNothingWrittenOutsideDataFolder(before);
}

// A crash after each operation of the commit: the logs in use are one version's, never a mix, and the next
// start ends with version 2's logs and assets. While the logs are staged a crash may also cut the last one
// short (they are written in place, not atomically).
TEST_F(UpdateCommitTest, ACrashAtEveryStepOfTheCommitHealsOnTheNextStart) {
  PublishTwoVersions();
  const FolderState before = OutsideDataFolder();
  const size_t steps = Vessa::LogCommitSteps(std::size(kLoadLogs));
  for (size_t step = 0; step <= steps; ++step)
    for (bool cut : {false, true}) {
      if (cut && (step == 0 || step > std::size(kLoadLogs))) continue;
      SCOPED_TRACE("crash after step " + std::to_string(step) + (cut ? ", the last staged log cut short" : ""));
      std::filesystem::remove_all(Writable());
      FilesWithoutLogs();
      Vessa::CommitLogs(Writable(), ServedLogs(), step);
      if (cut) {
        const std::filesystem::path staged = Writable(std::string(kLoadLogs[step - 1]) + ".kavra-new");
        ASSERT_TRUE(std::filesystem::exists(staged));
        std::filesystem::resize_file(staged, std::filesystem::file_size(staged) / 2);
      }
      const bool marked = std::filesystem::exists(Writable("LogCommit.txt"));
      // Before the marker the old logs are the ones in use; once it is there the next start moves the rest in.
      if (!marked) {
        EXPECT_NE(LogsInUse(), 0);
      }
      NextStartCompletes();
      for (const auto& entry : std::filesystem::directory_iterator(Writable())) {
        EXPECT_FALSE(entry.path().string().ends_with(".kavra-new")) << entry.path();
        EXPECT_NE(entry.path().filename(), "LogCommit.txt");
      }
    }
  ExpectNothingWrittenOutsideDataFolder(before);
}

// A staged log that cannot be created fails the commit with the step and the staged file named; nothing
// of the new logs counts and the old ones stay in use.
TEST_F(UpdateCommitTest, AStagedLogThatCannotBeCreatedFailsTheCommitNamingIt) {
  PublishTwoVersions();
  FilesWithoutLogs();
  const std::filesystem::path staged = Writable("DependLogs.txt.kavra-new");
  std::filesystem::create_directories(staged / "in the way");
  try {
    Vessa::CommitLogs(Writable(), ServedLogs());
    ADD_FAILURE() << "the commit went through";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "cannot create '" + staged.string() + "': Is a directory");
  }
  EXPECT_FALSE(std::filesystem::exists(Writable("LogCommit.txt")));
  EXPECT_EQ(LogsInUse(), 1);
}

TEST_F(UpdateCommitTest, DamagedOrMissingDeviceLogsAreFetchedAgain) {
  PublishTwoVersions();
  auto info = Check(false);
  ASSERT_TRUE(info);
  ASSERT_EQ(Download(info), true);
  for (const char* damage : {"changed byte", "cut short", "removed"}) {
    SCOPED_TRACE(damage);
    std::string text = ReadFile(Writable("FileLogs.txt"));
    if (std::string_view(damage) == "changed byte") text[text.size() / 2] ^= 0x20;
    if (std::string_view(damage) == "cut short") text.resize(text.size() / 2);
    if (std::string_view(damage) == "removed")
      std::filesystem::remove(Writable("FileLogs.txt"));
    else
      WriteFile(Writable("FileLogs.txt"), text);
    server->ResetStats();
    NextStartCompletes();
    EXPECT_EQ(server->GetStats().Gets("Main/FileLogs.txt"), 1);
  }
}

}  // namespace
}  // namespace update_test
