/*
 * Checks FileMgr's deletion, whole-file reading and writing, and the way it reports failures.
 * Deletion is confined to the writable data folder, a process-wide setting that the fixture
 * redirects into a temporary folder and restores afterwards. A sibling folder holds files that
 * must survive. Refusals and input or output errors show up in the captured log, so most tests
 * check both the file system and the log.
 */
#include "bridge/file_mgr.h"

#include <gtest/gtest.h>

#include <fstream>

#include "bridge/test_support.h"
#include "engine/application.h"

namespace fs = std::filesystem;

namespace {

using Kavra::Core::FileMgr;
using KavraTest::CountContaining;
using KavraTest::TempFolder;

void WriteText(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class FileMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot_ = Engine::Application::WritableDataFolder();
    data_ = temp_.Path() / "data";
    // Lies beside the data folder, so that a path such as data/../outside names a real folder that
    // a faulty check could delete.
    outside_ = temp_.Path() / "outside";
    fs::create_directories(data_);
    fs::create_directories(outside_);
    Engine::Application::SetWritableDataFolder(data_.string());
  }
  void TearDown() override { Engine::Application::SetWritableDataFolder(previousRoot_); }

  TempFolder temp_;
  fs::path data_;
  fs::path outside_;
  std::string previousRoot_;
};

TEST_F(FileMgrTest, DeleteWorksOnlyInsideTheDataFolder) {
  WriteText(data_ / "file.txt", "a");
  WriteText(data_ / "pkg/sub/deep.bin", "b");
  WriteText(outside_ / "keep.txt", "c");
  // The link sits inside the deletable tree but leads out of it, so a recursive delete that
  // followed it would remove keep.txt.
  fs::create_directory_symlink(outside_, data_ / "pkg/link");

  Engine::ScopedLogCapture log;
  FileMgr::Delete(data_ / "file.txt");
  EXPECT_FALSE(fs::exists(data_ / "file.txt"));
  FileMgr::Delete(data_ / "pkg");  // recursive; the link goes, what it points at stays
  EXPECT_FALSE(fs::exists(data_ / "pkg"));
  EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
  // A missing path inside the data folder is neither an error nor a refusal: nothing is logged.
  FileMgr::Delete(data_ / "missing");
  EXPECT_TRUE(log->Entries().empty());

  // The data folder itself is refused, not just what lies outside it. The two ".." paths begin
  // with the data folder's text, so comparing prefixes without resolving the dots would let them
  // through.
  const std::vector<fs::path> refused = {
      outside_ / "keep.txt", outside_, data_, data_ / ".." / "outside", data_ / "." / ".." / "outside" / "keep.txt",
      fs::path("/")};
  for (const fs::path& p : refused) {
    SCOPED_TRACE(p.string());
    log->Clear();
    FileMgr::Delete(p);
    // The message quotes the path as the caller gave it, with its dots unresolved.
    EXPECT_EQ(CountContaining(*log, "FileMgr.Delete refused outside the writable data folder: " + p.string()), 1);
  }
  EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
  EXPECT_TRUE(fs::exists(data_));
}

TEST_F(FileMgrTest, DeleteWithoutADataFolderRefusesEverything) {
  Engine::Application::SetWritableDataFolder("");
  WriteText(data_ / "file.txt", "a");
  Engine::ScopedLogCapture log;
  FileMgr::Delete(data_ / "file.txt");
  // The same path could be deleted while the data folder was set; with none set, no path counts as
  // inside.
  EXPECT_TRUE(fs::exists(data_ / "file.txt"));
  EXPECT_EQ(CountContaining(*log, "FileMgr.Delete refused"), 1);
}

TEST_F(FileMgrTest, WholeFileReadAndWrite) {
  std::vector<uint8_t> bytes(300000);
  // The value is i * 31 modulo 256, so index 9 gives 279 - 256 = 23. As 31 is odd, each run of 256
  // bytes holds all byte values, zero and line endings included.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
  Engine::ScopedLogCapture log;
  ASSERT_TRUE(FileMgr::ByteToFile(bytes, data_ / "blob.bin"));
  EXPECT_TRUE(FileMgr::HasFile(data_ / "blob.bin"));
  EXPECT_EQ(FileMgr::FileToByte(data_ / "blob.bin"), bytes);
  ASSERT_TRUE(FileMgr::ByteToFile(std::vector<uint8_t>{1, 2}, data_ / "blob.bin"));  // truncates
  EXPECT_EQ(FileMgr::FileToByte(data_ / "blob.bin"), (std::vector<uint8_t>{1, 2}));
  ASSERT_TRUE(FileMgr::ByteToFile({}, data_ / "empty.bin"));
  // An empty file is a successful read whose result holds an empty vector, which differs from the
  // failed result that the next test detects with "!".
  EXPECT_EQ(FileMgr::FileToByte(data_ / "empty.bin"), std::vector<uint8_t>());
  EXPECT_TRUE(log->Entries().empty());
  // A directory exists but does not count as a file.
  EXPECT_FALSE(FileMgr::HasFile(data_));
  EXPECT_FALSE(FileMgr::HasFile(data_ / "missing"));
}

TEST_F(FileMgrTest, FailuresGoToTheExceptionLog) {
  struct Case {
    const char* name;
    // Returns true when the operation reports failure through its return value; nothing is
    // expected to be thrown.
    std::function<bool()> failed;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"read a missing file", [&] { return !FileMgr::FileToByte(data_ / "missing.dll"); },
       "System.IO.FileNotFoundException: Could not find file '"},
      {"read a directory", [&] { return !FileMgr::FileToByte(data_); }, "System.UnauthorizedAccessException"},
      {"write into a missing folder",
       [&] { return !FileMgr::ByteToFile(std::vector<uint8_t>{1}, data_ / "no/such/file"); },
       "System.IO.DirectoryNotFoundException: Could not find a part of the path '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::ScopedLogCapture log;
    EXPECT_TRUE(c.failed());
    // Must be an ASSERT, since the lines below index the first entry. It also fixes that one
    // failure is logged once.
    ASSERT_EQ(log->Entries().size(), 1u);
    EXPECT_EQ(log->Entries()[0].type, Engine::LogType::Exception);
    EXPECT_EQ(CountContaining(*log, c.logged), 1) << log->Texts()[0];
  }
}

}  // namespace
