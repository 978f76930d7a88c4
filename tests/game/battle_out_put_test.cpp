/*
 * Checks that record and log saves replace their files whole inside a per-process temporary
 * folder, and that a failed save throws to the caller. The error log is held in static state, so
 * tests that use it empty it before and after. One test follows a line from the log front through
 * the installed error record into the file, and the last fills the log past its cap to see how old
 * lines are dropped.
 */
#include "game/debug/battle_out_put.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/error_record.h"
#include "core/log.h"
#include "engine/application.h"
#include "game/debug/battle_error_record.h"

namespace APIs {
namespace {

namespace fs = std::filesystem;

class BattleOutPutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    folder_ = fs::temp_directory_path() / ("kavra-record-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    Engine::Application::SetWritableDataFolder(folder_.string());
  }
  void TearDown() override {
    Engine::Application::Reset();
    fs::remove_all(folder_);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path folder_;
};

TEST_F(BattleOutPutTest, RecordAndLogFilesAreReplacedWholeWithNoTemporariesLeft) {
  BattleOutPut::SaveRecord("第一 round\n");
  BattleOutPut::SaveRecord("second");
  EXPECT_EQ(Read(folder_ / "BattleRecord.txt"), "second");
  EXPECT_EQ(BattleOutPut::LoadRecord(), "") << "loading a record always gives the empty text";

  BattleOutPut::SaveLog("lines\n");
  // Saving an empty text must still replace the file: skipping it would leave the six bytes of
  // "lines\n".
  BattleOutPut::SaveLog("");
  ASSERT_TRUE(fs::exists(folder_ / "LogRecord.txt"));
  EXPECT_EQ(fs::file_size(folder_ / "LogRecord.txt"), 0u);

  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 2) << "only the two real files remain";
}

TEST_F(BattleOutPutTest, WriteIntoAMissingFolderFailsAndReachesTheCaller) {
  Engine::Application::SetWritableDataFolder((folder_ / "missing" / "deeper").string());
  EXPECT_THROW(BattleOutPut::SaveRecord("x"), std::exception);
}

TEST_F(BattleOutPutTest, InstalledAsTheErrorRecordItKeepsTheLogFrontsLinesAndSavesThemToTheLogFile) {
  BattleOutPut::ResetErrorLog();
  InstallBattleErrorRecord();
  Kavra::Core::Log::ErrorAndRecord("one");
  Kavra::Core::Log::ErrorAndRecord("");
  Kavra::Core::Log::ErrorAndRecord("three");
  // The empty entry still gets its line feed, hence the two in a row.
  EXPECT_EQ(BattleOutPut::GetErrorLog(), "one\n\nthree\n");
  Kavra::Core::ErrorRecord::Installed()->Save();
  EXPECT_EQ(Read(folder_ / "LogRecord.txt"), "one\n\nthree\n");
  Kavra::Core::ErrorRecord::Install(nullptr);
  BattleOutPut::ResetErrorLog();
}

}  // namespace
}  // namespace APIs

namespace APIs {
namespace {

TEST(ErrorLogCap, TheErrorLogKeepsItsNewestWholeLinesUnderTheCap) {
  BattleOutPut::ResetErrorLog();
  const std::string line(999, 'x');  // 1000 bytes with its line feed
  // The digit replaces one 'x', so each entry is 1 + 998 characters plus a line feed, 1000 bytes,
  // and 2000 of them make 2,000,000.
  for (int i = 0; i < 2000; ++i) BattleOutPut::ErrorAndRecord(std::to_string(i % 10) + line.substr(1));
  BattleOutPut::ErrorAndRecord("newest");
  const std::string log = BattleOutPut::GetErrorLog();
  EXPECT_LE(log.size(), BattleOutPut::ErrorLogCap);
  EXPECT_GT(log.size(), BattleOutPut::ErrorLogCap / 2);
  EXPECT_EQ(log.substr(log.size() - 7), "newest\n");
  // Kept 1000-byte lines add nothing to the remainder, so just the 7 bytes of "newest\n" are left
  // over; a cut inside a line would show here.
  EXPECT_EQ(log.size() % 1000, 7u) << "only whole lines are dropped";
  BattleOutPut::ResetErrorLog();
}

}  // namespace
}  // namespace APIs
