/*
 * Exercises a process-wide settings store that keeps integers, floats and strings in memory and
 * writes them to one file, a JSON object per line, in the writable data folder. The usual path is
 * to set values, save, drop the memory with Reload and read again, so that the values checked come
 * from the file. Other tests write the file by hand to see what loading accepts, or move the data
 * folder to see where settings go. The store and the folder setting are static, so the fixture
 * resets both around each test and gives each its own directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/stored_settings.h"
#include "support/comma_locale.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

class StoredSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id keeps parallel test processes apart, and the counter separates tests within
    // one process.
    folder_ =
        fs::temp_directory_path() / ("kavra-settings-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Application::Reset();
    Application::SetWritableDataFolder(folder_.string());
    // Drops whatever an earlier user of the store left in memory, so the first access in a test
    // starts from this folder.
    StoredSettings::Unload();
  }
  void TearDown() override {
    StoredSettings::Unload();
    Application::Reset();
    fs::remove_all(folder_);
  }

  fs::path File() const { return folder_ / std::string(StoredSettings::kFileName); }
  // Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as an
  // empty string.
  std::string ReadFile() const {
    std::ifstream in(File(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream is closed at the end of the statement, so the content is on disk before a
  // following Reload. Opening it this way truncates, so the old content is replaced.
  void WriteFile(const std::string& content) const { std::ofstream(File(), std::ios::binary) << content; }
  // Drops the settings in memory, so the next read comes from the file.
  static void Reload() { StoredSettings::Unload(); }

  fs::path folder_;
};

TEST_F(StoredSettingsTest, RoundTripsEveryKindAndAnyCharacters) {
  // The key with a nul needs its explicit length of 8, because a plain literal would be cut at
  // "nul".
  const std::string keys[] = {
      "plain", "with \"quotes\"", "line\nbreak\r\n", "back\\slash", std::string("nul\0byte", 8), "中文键", ""};
  // Each value repeats its key and ends in a newline, tab, quote and brace. Written without
  // escaping, these would split the line or close the object early.
  for (size_t i = 0; i < std::size(keys); ++i) StoredSettings::SetString(keys[i], "value of " + keys[i] + "\n\t\"}");
  StoredSettings::SetInt("int.max", INT_MAX);
  StoredSettings::SetInt("int.min", INT_MIN);
  StoredSettings::SetFloat("tenth", 0.1f);
  StoredSettings::SetFloat("tiny", -1.17549435e-38f);
  // JSON has no number form for infinity or NaN, so these two need a representation of their own
  // in the file.
  StoredSettings::SetFloat("infinite", -std::numeric_limits<float>::infinity());
  StoredSettings::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  StoredSettings::SetString("empty", "");
  ASSERT_TRUE(StoredSettings::Save());

  Reload();
  for (const auto& key : keys) EXPECT_EQ(StoredSettings::GetString(key), "value of " + key + "\n\t\"}") << key;
  EXPECT_EQ(StoredSettings::GetInt("int.max"), INT_MAX);
  EXPECT_EQ(StoredSettings::GetInt("int.min"), INT_MIN);
  EXPECT_EQ(StoredSettings::GetFloat("tenth"), 0.1f);
  EXPECT_EQ(StoredSettings::GetFloat("tiny"), -1.17549435e-38f);
  EXPECT_EQ(StoredSettings::GetFloat("infinite"), -std::numeric_limits<float>::infinity());
  // NaN compares unequal even to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(StoredSettings::GetFloat("nan")));
  EXPECT_TRUE(StoredSettings::HasKey("empty"));
  EXPECT_EQ(StoredSettings::GetString("empty", "default"), "");
  EXPECT_NE(ReadFile().find("\"float\":0.1}"), std::string::npos)
      << "0.1f must be written as 0.1, not its double widening";
}

TEST_F(StoredSettingsTest, InvalidUtf8CannotBlockSaving) {
  // 0xFF is never valid in UTF-8. 0xC3 opens a two-byte sequence, but "(" cannot continue it, so
  // only the 0xC3 is replaced and "(" survives. The key changes as well, which is why it is looked
  // up under its replaced name after the reload.
  StoredSettings::SetString("bad\xff", "a\xc3(b");
  StoredSettings::SetInt("fine", 1);
  ASSERT_TRUE(StoredSettings::Save());
  Reload();
  EXPECT_EQ(StoredSettings::GetString("bad\xef\xbf\xbd"), "a\xef\xbf\xbd(b");  // U+FFFD for the bad bytes
  EXPECT_EQ(StoredSettings::GetInt("fine"), 1);
}

TEST_F(StoredSettingsTest, DefaultsKindsAndDeletion) {
  EXPECT_EQ(StoredSettings::GetInt("missing", 7), 7);
  EXPECT_EQ(StoredSettings::GetFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(StoredSettings::GetString("missing", "none"), "none");
  EXPECT_FALSE(StoredSettings::HasKey("missing"));

  StoredSettings::SetInt("k", 5);
  EXPECT_EQ(StoredSettings::GetFloat("k", -1), -1);  // another kind reads as the default
  EXPECT_EQ(StoredSettings::GetString("k", "d"), "d");
  StoredSettings::SetString("k", "now text");  // replaces the integer
  EXPECT_EQ(StoredSettings::GetInt("k", -1), -1);
  EXPECT_EQ(StoredSettings::GetString("k"), "now text");

  StoredSettings::SetInt("other", 1);
  StoredSettings::DeleteKey("k");
  // Deleting a key that was never set must be harmless and leave the others alone.
  StoredSettings::DeleteKey("never there");
  EXPECT_FALSE(StoredSettings::HasKey("k"));
  EXPECT_TRUE(StoredSettings::HasKey("other"));
  ASSERT_TRUE(StoredSettings::Save());
  StoredSettings::DeleteAll();
  EXPECT_FALSE(StoredSettings::HasKey("other"));

  // Unsaved changes live only in memory: the file still has "other".
  Reload();
  EXPECT_EQ(StoredSettings::GetInt("other"), 1);
  // This time the deletion is followed by a save, and only that carries it into the file.
  StoredSettings::DeleteAll();
  ASSERT_TRUE(StoredSettings::Save());
  Reload();
  EXPECT_FALSE(StoredSettings::HasKey("other"));
}

TEST_F(StoredSettingsTest, SaveReplacesTheFileAtomicallyAndLeavesNoTemporary) {
  // The file is written before the store is first used in this test. SetInt must therefore load it
  // before adding its entry, or the save would drop "old".
  WriteFile("{\"key\":\"old\",\"int\":1}\n");
  StoredSettings::SetInt("new", 2);
  ASSERT_TRUE(StoredSettings::Save());
  StoredSettings::SetInt("newer", 3);
  // The second save has to replace a file the store wrote itself, not just the handmade one.
  ASSERT_TRUE(StoredSettings::Save());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
  // Comparing the whole directory listing means a leftover temporary under any name fails the
  // test.
  EXPECT_EQ(names, std::vector<std::string>{std::string(StoredSettings::kFileName)});
  Reload();
  EXPECT_EQ(StoredSettings::GetInt("old"), 1);
  EXPECT_EQ(StoredSettings::GetInt("newer"), 3);
}

TEST_F(StoredSettingsTest, DamagedFileLoadsEveryIntactEntry) {
  StoredSettings::SetInt("a", 1);
  StoredSettings::SetString("b", "two");
  StoredSettings::SetFloat("c", 3.5f);
  ASSERT_TRUE(StoredSettings::Save());
  // The cut below takes six characters off the end, which relies on "c" being the last entry
  // written.
  std::string whole = ReadFile();

  // A file cut off in the middle of its last entry keeps the entries before it.
  WriteFile(whole.substr(0, whole.size() - 6));
  Reload();
  EXPECT_EQ(StoredSettings::GetInt("a"), 1);
  EXPECT_EQ(StoredSettings::GetString("b"), "two");
  EXPECT_FALSE(StoredSettings::HasKey("c"));

  // Each line is judged alone, so a bad one costs only itself. 2147483648 is INT_MAX + 1 and 1e300
  // is beyond the float range: both are refused rather than clamped. A float may also come as
  // text, but only with a decimal point, so "2.25" loads and "2,25" does not. The CRLF ending is
  // accepted.
  WriteFile(
      "{\"key\":\"good\",\"int\":42}\n"
      "not json at all\n"
      "\n"
      "{\"key\":\"wrongkind\",\"int\":\"12\"}\n"
      "{\"key\":\"toolarge\",\"int\":2147483648}\n"
      "{\"key\":\"fraction\",\"int\":1.5}\n"
      "{\"key\":\"twokinds\",\"int\":1,\"text\":\"x\"}\n"
      "{\"key\":7,\"int\":1}\n"
      "[1,2,3]\n"
      "{\"key\":\"floatbig\",\"float\":1e300}\n"
      "{\"key\":\"floattext\",\"float\":\"2.25\"}\n"
      "{\"key\":\"floatbad\",\"float\":\"2,25\"}\n"
      "{\"key\":\"crlf\",\"text\":\"ok\"}\r\n"
      "\xff\xfe{\"key\":\"bom\"\x01\n"
      "{\"key\":\"good\",\"int\":43}\n"  // a later line wins
      "{\"key\":\"last\",\"text\":\"unterminated");
  Reload();
  EXPECT_EQ(StoredSettings::GetInt("good"), 43);
  EXPECT_EQ(StoredSettings::GetFloat("floattext"), 2.25f);
  EXPECT_EQ(StoredSettings::GetString("crlf"), "ok");
  for (const char* key : {"wrongkind", "toolarge", "fraction", "twokinds", "floatbig", "floatbad", "last"})
    EXPECT_FALSE(StoredSettings::HasKey(key)) << key;

  // Settings still work, and saving writes a clean file.
  StoredSettings::SetInt("after", 1);
  ASSERT_TRUE(StoredSettings::Save());
  Reload();
  // The save writes back what was loaded, so the winning value 43 outlives the damaged lines
  // around it.
  EXPECT_EQ(StoredSettings::GetInt("good"), 43);
  EXPECT_EQ(StoredSettings::GetInt("after"), 1);
}

TEST_F(StoredSettingsTest, NumbersAreCultureFreeUnderACommaLocale) {
  {
    // Scoped to the inner block so that the normal locale is back for the final reload.
    // Locale-aware code would write 1,5 here, and on reading 1.5 would stop at the point and
    // return 1.
    ScopedCommaLocale comma;
    StoredSettings::SetFloat("half", 1.5f);
    StoredSettings::SetFloat("small", -0.000125f);
    ASSERT_TRUE(StoredSettings::Save());
    EXPECT_NE(ReadFile().find("1.5"), std::string::npos);
    EXPECT_EQ(ReadFile().find("1,5"), std::string::npos);
    Reload();
    EXPECT_EQ(StoredSettings::GetFloat("half"), 1.5f);
    EXPECT_EQ(StoredSettings::GetFloat("small"), -0.000125f);
  }
  Reload();  // and back under the C locale
  EXPECT_EQ(StoredSettings::GetFloat("half"), 1.5f);
}

TEST_F(StoredSettingsTest, FailedSaveWarnsAndKeepsSettingsInMemory) {
  // The capture must be in place before the first failing save, since the count at the end expects
  // one entry from each of the two failures and none from the other calls.
  ScopedLogCapture capture;
  Application::SetWritableDataFolder("");
  StoredSettings::SetInt("kept", 1);
  EXPECT_EQ(StoredSettings::FilePath(), "");
  EXPECT_FALSE(StoredSettings::Save());
  EXPECT_EQ(StoredSettings::GetInt("kept"), 1);

  // A data folder that is a regular file cannot hold the settings file.
  fs::path blocker = folder_ / "blocker";
  std::ofstream(blocker) << "x";
  Application::SetWritableDataFolder(blocker.string());
  StoredSettings::SetInt("kept", 2);
  EXPECT_FALSE(StoredSettings::Save());
  EXPECT_EQ(StoredSettings::GetInt("kept"), 2);
  auto entries = capture->Entries();
  ASSERT_EQ(entries.size(), 2u);
  // The second entry belongs to the save blocked by the regular file.
  EXPECT_EQ(entries[1].type, LogType::Warning);
  EXPECT_NE(entries[1].text.find("not saved"), std::string::npos);
}

TEST_F(StoredSettingsTest, SettingsFollowTheWritableDataFolder) {
  StoredSettings::SetString("where", "first");
  // Saving before the switch matters: the value is read back from this file once the folder is
  // restored.
  ASSERT_TRUE(StoredSettings::Save());
  fs::path second = folder_ / "second";
  Application::SetWritableDataFolder(second.string());
  // The new folder has no file yet, so nothing set under the first one may show through.
  EXPECT_FALSE(StoredSettings::HasKey("where"));
  StoredSettings::SetString("where", "second");
  ASSERT_TRUE(StoredSettings::Save());  // creates the folder
  EXPECT_EQ(StoredSettings::FilePath(), (second / std::string(StoredSettings::kFileName)).string());
  Application::SetWritableDataFolder(folder_.string());
  EXPECT_EQ(StoredSettings::GetString("where"), "first");
}

TEST_F(StoredSettingsTest, ConcurrentWritersAndSavesLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Keys are distinct per thread, 4 * 50 = 200 in all, so no write may overwrite another. Each
      // thread saves at i = 0, 10, 20, 30 and 40 while the others are still writing.
      for (int i = 0; i < 50; ++i) {
        StoredSettings::SetInt("t" + std::to_string(t) + "." + std::to_string(i), i);
        if (i % 10 == 0) StoredSettings::Save();
      }
    });
  for (auto& thread : threads) thread.join();
  // Those saves may have caught a partial state. This one runs after the joins, so the file must
  // hold all the entries.
  ASSERT_TRUE(StoredSettings::Save());
  Reload();
  // The default of -1 is never stored, so a lost key cannot pass for the stored value 0.
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 50; ++i)
      EXPECT_EQ(StoredSettings::GetInt("t" + std::to_string(t) + "." + std::to_string(i), -1), i);
}

}  // namespace
}  // namespace Engine
