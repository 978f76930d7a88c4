/*
 * Exercises the CRC log, a text file with one "name|crc|time" record per line, from both ends. The
 * reading tests feed text to ReadCrcLog and look at the table it fills; the writing tests append
 * through CrcLogWriter and compare the exact bytes on disk. One test joins the two by reading back
 * what the writer produced, where a repeated name ends with its last value. The rest cover
 * whole-file replacement, the exception type for file errors, and the text formats.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "content/crc_log.h"
#include "engine/exception.h"
#include "temp_folder.h"

namespace {

using content_test::ReadFile;
using content_test::TempFolder;
using content_test::WriteFile;

TEST(CrcLog, ReadingRulesTable) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, uint32_t>> table;
  };
  // The row with 4294967296 holds one more than a uint32_t can, so "a" is skipped like the
  // negative "b", while "c" at the maximum is kept. Blanks around a number and a carriage return
  // at the line end are tolerated, and an empty name is a valid key.
  const std::vector<Case> cases = {
      {"", {}},
      {"\n", {}},                         // a fresh log: one empty line
      {"a|12|t\na|34|t\n", {{"a", 34}}},  // the later record wins
      {"a|12|t\na|x|t\n", {{"a", 12}}},   // a CRC that is not a number is skipped
      {"a|12\n", {}},                     // two fields
      {"a|12|t|u\n", {}},                 // four fields
      {"a|4294967296|t\nb|-1|t\nc|4294967295|t", {{"c", 4294967295u}}},
      {"a| 7 |t\r\nb|8|2024/06/11 10:00:00\r\n", {{"a", 7}, {"b", 8}}},
      {"  \n\t\ndir\\x.ab|5|t", {{"dir\\x.ab", 5}}},
      {"|5|t", {{"", 5}}},
  };
  for (const Case& c : cases) {
    Vessa::CrcTable table;
    Vessa::ReadCrcLog(c.text, table);
    // The lookups below would miss surplus entries; the size check catches records that should
    // have been skipped.
    EXPECT_EQ(table.size(), c.table.size()) << c.text;
    for (const auto& [name, crc] : c.table) {
      auto it = table.find(name);
      ASSERT_NE(it, table.end()) << c.text << " lacks " << name;
      EXPECT_EQ(it->second, crc) << c.text;
    }
  }
}

TEST(CrcLog, ReadingOverridesEntriesAlreadyInTheTable) {
  Vessa::CrcTable table{{"a", 1}, {"b", 2}};
  // Reading merges into the table: "a" is overwritten, "b" survives, and the malformed line
  // neither clears anything nor stops the read.
  Vessa::ReadCrcLog("a|9|t\nbroken\n", table);
  EXPECT_EQ(table.at("a"), 9u);
  EXPECT_EQ(table.at("b"), 2u);
}

// Each record must be on disk before the next file is fetched, while the writer stays open.
TEST(CrcLog, EveryAppendedRecordIsInTheFileAtOnce) {
  TempFolder folder;
  const std::filesystem::path path = folder.Path() / "Main" / "CRCLog.txt";
  std::filesystem::create_directories(path.parent_path());
  Vessa::CreateUpdateLogFile(path, "");
  // The log gets a line end even for empty text, so a fresh log starts with an empty line that the
  // reader has to ignore.
  EXPECT_EQ(ReadFile(path), "\n");

  Vessa::CrcLogWriter writer(path);
  writer.Append("a.ab", 12, "2024/06/11 10:00:00");
  // The file is read while the writer is still open, so this fails if Append leaves the record in
  // a buffer.
  EXPECT_EQ(ReadFile(path), "\na.ab|12|2024/06/11 10:00:00\n");
  writer.Append("dir\\b.ab", 4294967295u, "2024/06/11 10:00:00");
  EXPECT_EQ(ReadFile(path), "\na.ab|12|2024/06/11 10:00:00\ndir\\b.ab|4294967295|2024/06/11 10:00:00\n");
  writer.Append("a.ab", 34, "later");
  writer.Close();
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_THROW(writer.Append("x", 1, "t"), Engine::Exception);

  Vessa::CrcTable table;
  // Three records were written but two names remain, because the second "a.ab" replaces 12 with
  // 34.
  Vessa::ReadCrcLog(ReadFile(path), table);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.at("a.ab"), 34u);
  EXPECT_EQ(table.at("dir\\b.ab"), 4294967295u);

  // Opening again appends; a missing log is created.
  Vessa::CrcLogWriter again(path);
  again.Append("c.ab", 1, "t");
  // The open file moves along with the object: the source reports closed, and the target goes on
  // appending after "c.ab".
  Vessa::CrcLogWriter moved = std::move(again);
  EXPECT_FALSE(again.IsOpen());
  moved.Append("d.ab", 2, "t");
  moved.Close();
  EXPECT_TRUE(ReadFile(path).ends_with("c.ab|1|t\nd.ab|2|t\n"));
  Vessa::CrcLogWriter fresh(folder.Path() / "new.txt");
  fresh.Append("e", 3, "t");
  // A log created by the writer itself has no leading empty line, unlike one made by
  // CreateUpdateLogFile.
  EXPECT_EQ(ReadFile(folder.Path() / "new.txt"), "e|3|t\n");
}

TEST(CrcLog, FileErrorsAreIOErrors) {
  TempFolder folder;
  // Running through without an exception is recorded as a failure here. An exception that is not
  // an Engine::Exception is not caught and fails the test by itself.
  const auto expectIOError = [](const std::function<void()>& action, const char* what) {
    try {
      action();
      ADD_FAILURE() << what << ": no error";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Type(), "System.IO.IOException") << what;
    }
  };
  expectIOError([&] { Vessa::CrcLogWriter writer(folder.Path() / "missing" / "CRCLog.txt"); },
                "writer in a missing folder");
  expectIOError([&] { Vessa::CrcLogWriter writer(folder.Path()); }, "writer on a folder");
  expectIOError([&] { Vessa::CreateUpdateLogFile(folder.Path() / "missing" / "x.txt", "a"); },
                "log in a missing folder");
}

TEST(CrcLog, UpdateLogFileReplacesTheWholeFile) {
  TempFolder folder;
  const std::filesystem::path path = folder.Path() / "VersionLogs.txt";
  // The old text is longer than the new one, so overwriting without truncation would leave a
  // visible tail.
  WriteFile(path, "an older and much longer version log\nwith lines\n");
  Vessa::CreateUpdateLogFile(path, "t|3|origin\na.ab|1|2");
  EXPECT_EQ(ReadFile(path), "t|3|origin\na.ab|1|2\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"VersionLogs.txt"});  // no temporary left behind
}

TEST(CrcLog, RecordFormatAndUpdateTime) {
  EXPECT_EQ(Vessa::FormatCrcLogRecord("a\\b.ab", 58124007u, "T"), "a\\b.ab|58124007|T");
  // regex_match must cover the whole string, so extra text around the time would fail. Only the
  // shape is checked, not the clock value.
  EXPECT_TRUE(std::regex_match(Vessa::LocalUpdateTimeText(), std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})")))
      << Vessa::LocalUpdateTimeText();
}

}  // namespace
