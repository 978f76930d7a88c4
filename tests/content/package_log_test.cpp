#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "content/package_log.h"
#include "engine/exception.h"

namespace {

using Vessa::PackageLogEntry;
using Vessa::PackageLogScanner;
using Vessa::PackageLogTable;

std::vector<std::string> Scan(std::string_view text) {
  std::vector<std::string> entries;
  PackageLogScanner scanner(text);
  std::string_view entry;
  while (scanner.Next(entry)) entries.emplace_back(entry);
  EXPECT_FALSE(scanner.Next(entry)) << "the scanner restarted after its end";
  return entries;
}

// The entry rule: "<", the shortest run of one or more characters other than "\n", the first ">" after it.
TEST(PackageLogScanner, FindsEntriesAsTheBracketPatternDoes) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"<", {}},
      {"<>", {}},            // one character is needed before the closing ">"
      {"<>>", {">"}},        // ... and it may itself be ">"
      {"<<a|b>", {"<a|b"}},  // a second "<" starts the run of the first
      {"<a|b>", {"a|b"}},
      {"<a|b><c|d>", {"a|b", "c|d"}},  // two entries on one line
      {"<a|\nb>", {}},                 // an entry split over two lines is not read
      {"<a\n<b|c>", {"b|c"}},
      {"<\n<a|b>", {"a|b"}},
      {"x<a|b>y", {"a|b"}},    // text outside entries is ignored
      {"<a|b\r>", {"a|b\r"}},  // only "\n" ends a line; "\r" is an ordinary character
      {"<a|b>\r\n<c|d>\r\n\r\n", {"a|b", "c|d"}},
      {"<a<b>c>", {"a<b"}},
      {"<a>>", {"a"}},
      {"<<<<", {}},
      {"<a|b><c", {"a|b"}},
      {"<a|b|>", {"a|b|"}},
      {"<\xE4\xB8\xAD|\xE6\x96\x87>", {"\xE4\xB8\xAD|\xE6\x96\x87"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.text), c.entries) << "text: " << c.text;
}

// Differential check against the regular expression itself, on texts of the characters that matter.
// (ECMAScript's "." also stops at "\r", so the alphabet leaves "\r" out.)
TEST(PackageLogScanner, AgreesWithTheRegularExpressionOnRandomTexts) {
  const std::regex pattern("<(.+?)>");
  const std::string alphabet = "<>|a\n";
  std::mt19937 rng(1234);
  for (int round = 0; round < 20000; ++round) {
    std::string text(rng() % 24, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    std::vector<std::string> expected;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
      expected.push_back((*it)[1].str());
    ASSERT_EQ(Scan(text), expected) << "text: " << text;
  }
}

void ExpectEntry(const PackageLogTable& table, const std::string& key, const std::string& bundle,
                 const std::vector<std::string>& depends) {
  auto it = table.find(key);
  ASSERT_NE(it, table.end()) << key;
  EXPECT_EQ(it->second.FilePath, key);
  EXPECT_EQ(it->second.BundleName, bundle);
  EXPECT_EQ(it->second.DependFileName, depends);
}

TEST(PackageLogs, FieldsBecomeKeyBundleAndDependencies) {
  PackageLogTable files;
  Vessa::ReadFileLogs(
      "<Assets/a.prefab|dir\\a.ab>\n"
      "<Assets/b.prefab|b.ab|dep1|dep2>\n"
      "<Assets/c.prefab|c.ab|>\n"
      "<Assets/d.prefab||>\n",
      files);
  EXPECT_EQ(files.size(), 4u);
  ExpectEntry(files, "Assets/a.prefab", "dir\\a.ab", {});           // two fields: no dependencies
  ExpectEntry(files, "Assets/b.prefab", "b.ab", {"dep1", "dep2"});  // four fields: two dependency keys
  ExpectEntry(files, "Assets/c.prefab", "c.ab", {""});              // a trailing "|": one empty key
  ExpectEntry(files, "Assets/d.prefab", "", {""});                  // empty fields are kept

  PackageLogTable depends;
  Vessa::ReadDependLogs("<dep1|d1.ab|ignored|too>", depends);
  ExpectEntry(depends, "dep1", "d1.ab", {});  // further fields of the dependency log are ignored
}

TEST(PackageLogs, GroupKeysKeepLogOrder) {
  PackageLogTable groups;
  std::vector<std::string> keys;
  Vessa::ReadGroupLogs("<Assets/UI/|ui.ab|dep1>\n<Assets/A/|a.ab>\n<Assets/|all.ab>\n<Assets/M/|m.ab>\n", groups, keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"Assets/UI/", "Assets/A/", "Assets/", "Assets/M/"}));
  EXPECT_EQ(groups.size(), 4u);
  ExpectEntry(groups, "Assets/UI/", "ui.ab", {"dep1"});
}

// A failing entry stops the read; what came before it stays in the table.
TEST(PackageLogs, ShortEntriesAndRepeatedKeysFailAfterTheEarlierEntries) {
  struct Case {
    std::string text;
    std::string errorType;
    std::vector<std::string> keptKeys;
  };
  const std::vector<Case> cases = {
      {"<a|1><b><c|3>", "System.IndexOutOfRangeException", {"a"}},
      {"<a|1><b|2><a|3><d|4>", "System.ArgumentException", {"a", "b"}},
      {"<>|x><a>", "System.IndexOutOfRangeException", {">"}},
  };
  for (const Case& c : cases) {
    for (int kind = 0; kind < 3; ++kind) {
      PackageLogTable table;
      std::vector<std::string> keys;
      try {
        if (kind == 0) Vessa::ReadFileLogs(c.text, table);
        if (kind == 1) Vessa::ReadDependLogs(c.text, table);
        if (kind == 2) Vessa::ReadGroupLogs(c.text, table, keys);
        ADD_FAILURE() << "no error for " << c.text;
      } catch (const Engine::Exception& e) {
        EXPECT_EQ(e.Type(), c.errorType) << c.text;
      }
      EXPECT_EQ(table.size(), c.keptKeys.size()) << c.text;
      for (const std::string& key : c.keptKeys) EXPECT_TRUE(table.count(key)) << c.text << " lost " << key;
      if (kind == 2) {
        EXPECT_EQ(keys, c.keptKeys) << c.text;
      }
    }
  }
}

TEST(PackageLogs, KeyAlreadyInTheTableIsARepeat) {
  PackageLogTable table;
  Vessa::ReadFileLogs("<a|1>", table);
  EXPECT_THROW(Vessa::ReadFileLogs("<b|2><a|3>", table), Engine::Exception);
  ExpectEntry(table, "a", "1", {});
  ExpectEntry(table, "b", "2", {});
}

TEST(PackageLogs, SingleEntryParse) {
  const PackageLogEntry entry = Vessa::ParsePackageLogEntry("k|b|x|y");
  EXPECT_EQ(entry.FilePath, "k");
  EXPECT_EQ(entry.BundleName, "b");
  EXPECT_EQ(entry.DependFileName, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(Vessa::ParsePackageLogEntry("k|b|x|y", false).DependFileName.empty());
  EXPECT_THROW(Vessa::ParsePackageLogEntry("k"), Engine::Exception);
}

}  // namespace
