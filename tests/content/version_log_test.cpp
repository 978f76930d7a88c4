/*
 * Checks how the version log of a package is read and written. The text starts with a header line,
 * time|version|flag, followed by one name|size|crc line per file. The tests build up from the flag
 * through the header and a single file line to the whole log, where rules on names and sizes are
 * added, and end with a written log that is read back. Failures are compared by the type text of
 * the engine exception, which ErrorType extracts, so the tests tell a missing field from a
 * malformed or an overflowing number.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "content/version_log.h"
#include "engine/exception.h"

namespace {

using Vessa::PackageType;

// Runs the action and returns the type text of the engine exception it throws, or "none" if it
// returns normally. Exceptions of other kinds are not caught and fail the calling test.
std::string ErrorType(const std::function<void()>& action) {
  try {
    action();
  } catch (const Engine::Exception& e) {
    return e.Type();
  }
  return "none";
}

TEST(VersionLog, PackageFlagTable) {
  // The two words follow different rules. "origin" must match exactly, so a capital, a space or a
  // trailing \r makes it Normal, whereas "true" is accepted in any case and with whitespace around
  // it. Anything else is Normal and not an error.
  const std::vector<std::pair<std::string, PackageType>> cases = {
      {"origin", PackageType::Origin},  {"ORIGIN", PackageType::Normal},   {"Origin", PackageType::Normal},
      {" origin", PackageType::Normal}, {"origin\r", PackageType::Normal}, {"True", PackageType::Encrypt},
      {"true", PackageType::Encrypt},   {" TRUE ", PackageType::Encrypt},  {"true\r", PackageType::Encrypt},
      {"false", PackageType::Normal},   {"False", PackageType::Normal},    {"yes", PackageType::Normal},
      {"1", PackageType::Normal},       {"", PackageType::Normal},         {"tru", PackageType::Normal},
  };
  for (const auto& [flag, type] : cases) EXPECT_EQ(Vessa::ParsePackageType(flag), type) << "flag \"" << flag << "\"";
}

TEST(VersionLog, HeaderFields) {
  const Vessa::VersionLogHeader header = Vessa::ParseVersionLogHeader("2024-06-11 10:00|300|origin");
  EXPECT_EQ(header.BuildTime, "2024-06-11 10:00");
  EXPECT_EQ(header.Version, 300);
  EXPECT_EQ(header.RequireType(), PackageType::Origin);

  struct Case {
    std::string line;
    int32_t version;
  };
  // The number may have whitespace around it, a sign and leading zeros: "\t007\r" gives 7. The
  // last line ends after the version, which is allowed as long as nobody asks for the flag.
  for (const Case& c : std::vector<Case>{{"t| +300 |x", 300},
                                         {"t|-5|x", -5},
                                         {"t|\t007\r|x", 7},
                                         {"t|2147483647|x", INT32_MAX},
                                         {"t|-2147483648|x", INT32_MIN},
                                         {"t|12\r", 12}})
    EXPECT_EQ(Vessa::ParseVersionLogHeader(c.line).Version, c.version) << c.line;

  // The device's own "INIT|0" has no flag; a server header without one fails where the flag is needed.
  const Vessa::VersionLogHeader initial = Vessa::ParseVersionLogHeader(Vessa::kInitialVersionLog);
  EXPECT_EQ(initial.BuildTime, "INIT");
  EXPECT_EQ(initial.Version, 0);
  EXPECT_FALSE(initial.Type.has_value());
  EXPECT_EQ(ErrorType([&] { initial.RequireType(); }), "System.IndexOutOfRangeException");
}

TEST(VersionLog, MalformedHeadersRaiseTypedErrors) {
  // Three kinds of failure are told apart: no version field at all, a field that is not an
  // integer, and an integer outside 32 bits. "t||x" does have the field, but it is empty, so it is
  // a format error. 2147483648 is one above INT32_MAX and overflows.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "System.IndexOutOfRangeException"},
      {"only-time", "System.IndexOutOfRangeException"},
      {"t||x", "System.FormatException"},
      {"t|abc|x", "System.FormatException"},
      {"t|+-1|x", "System.FormatException"},
      {"t|1 2|x", "System.FormatException"},
      {"t|1.0|x", "System.FormatException"},
      {"t|2147483648|x", "System.OverflowException"},
      {"t|-2147483649|x", "System.OverflowException"},
      {"t|99999999999999999999999|x", "System.OverflowException"},
  };
  for (const auto& [line, type] : cases)
    EXPECT_EQ(ErrorType([&] { Vessa::ParseVersionLogHeader(line); }), type) << "header \"" << line << "\"";
}

TEST(VersionLog, FileLines) {
  const Vessa::VersionLogFile file = Vessa::ParseVersionLogFile("ui\\main.ab|1024|58124007");
  EXPECT_EQ(file.Name, "ui\\main.ab");
  EXPECT_EQ(file.Size, 1024);
  EXPECT_EQ(file.Crc, 58124007u);
  // A single line is checked against the range of the number types alone: signed 64 bits for the
  // size, unsigned 32 bits for the CRC. The tighter size limit applies when a whole log is parsed.
  EXPECT_EQ(Vessa::ParseVersionLogFile("a|9223372036854775807|4294967295").Size, INT64_MAX);
  EXPECT_EQ(Vessa::ParseVersionLogFile("a|9223372036854775807|4294967295").Crc, 4294967295u);
  EXPECT_EQ(Vessa::ParseVersionLogFile("a|1|-0").Crc, 0u);      // negative zero is zero
  EXPECT_EQ(Vessa::ParseVersionLogFile("a|1|7\r").Crc, 7u);     // CRLF logs
  EXPECT_EQ(Vessa::ParseVersionLogFile("a|1|2|more").Crc, 2u);  // extra fields are ignored

  // 4294967296 is 2^32, one more than the CRC can hold. A CRC of -1 is a well-formed number
  // outside the range, so it overflows and is not a format error.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"a|1", "System.IndexOutOfRangeException"},
      {"a", "System.IndexOutOfRangeException"},
      {"a|x|1", "System.FormatException"},
      {"a|1|", "System.FormatException"},
      {"a|1|4294967296", "System.OverflowException"},
      {"a|1|-1", "System.OverflowException"},
      {"a|9223372036854775808|1", "System.OverflowException"},
  };
  for (const auto& [line, type] : bad)
    EXPECT_EQ(ErrorType([&] { Vessa::ParseVersionLogFile(line); }), type) << "line \"" << line << "\"";
}

TEST(VersionLog, WholeLogSkipsBlankLinesAndRefusesRepeatsAndEscapes) {
  const Vessa::VersionLog log =
      Vessa::ParseVersionLog("build|12|True\n\na.ab|10|1\n   \n\r\ndir\\b.ab|20|2\r\n\xE3\x80\x80\n");
  EXPECT_EQ(log.Header.Version, 12);
  EXPECT_EQ(log.Header.RequireType(), PackageType::Encrypt);
  ASSERT_EQ(log.Files.size(), 2u);
  EXPECT_EQ(log.Files[0].Name, "a.ab");
  EXPECT_EQ(log.Files[1].Name, "dir\\b.ab");
  EXPECT_EQ(log.Files[1].Crc, 2u);

  const Vessa::VersionLog initial = Vessa::ParseVersionLog(Vessa::kInitialVersionLog);
  EXPECT_EQ(initial.Header.Version, 0);
  EXPECT_TRUE(initial.Files.empty());

  // A repeated name is refused even when size and CRC differ. Names that climb out of the folder
  // or start at the root raise the same type, while a short line keeps the error of the
  // single-line parser.
  EXPECT_EQ(ErrorType([] { Vessa::ParseVersionLog("t|1|x\na|1|1\na|2|2"); }), "System.ArgumentException");
  EXPECT_EQ(ErrorType([] { Vessa::ParseVersionLog("t|1|x\n..\\..\\evil.so|1|1"); }), "System.ArgumentException");
  EXPECT_EQ(ErrorType([] { Vessa::ParseVersionLog("t|1|x\n/etc/passwd|1|1"); }), "System.ArgumentException");
  EXPECT_EQ(ErrorType([] { Vessa::ParseVersionLog("t|1|x\na.ab|1"); }), "System.IndexOutOfRangeException");
  EXPECT_EQ(ErrorType([] { Vessa::ParseVersionLog("t\na.ab|1|1"); }), "System.IndexOutOfRangeException");
}

// A server's version log cannot name the package's own files (they would overwrite the device's logs) or
// the update's temporaries, nor declare sizes whose sum could overflow.
TEST(VersionLog, ReservedNamesAndSizesOutsideTheLimitAreRefused) {
  struct Case {
    const char* line;
    bool accepted;
  };
  // The file names are reserved regardless of case, but just at the top of the package:
  // dir\CRCLog.txt is accepted. The temporary suffixes are refused inside folders as well. The
  // size limit is inclusive: 1099511627776, which is 2^40, passes and one more byte does not.
  const Case cases[] = {
      {"CRCLog.txt|1|1", false},
      {"crclog.TXT|1|1", false},
      {"VersionLogs.txt|1|1", false},
      {"VersionLogs.txt.sig|1|1", false},
      {"FileLogs.txt|1|1", false},
      {"LogCommit.txt|1|1", false},
      {"LogHashes.txt|1|1", false},
      {"a.ab.kavra-part|1|1", false},
      {"dir\\b.kavra-new|1|1", false},
      {"dir\\CRCLog.txt|1|1", true},
      {"a.ab|-1|1", false},
      {"a.ab|1099511627777|1", false},
      {"a.ab|1099511627776|1", true},
      {"a.ab|9223372036854775807|1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string log = std::string("t|1|False\n") + c.line;
    if (c.accepted)
      EXPECT_NO_THROW(Vessa::ParseVersionLog(log));
    else
      EXPECT_EQ(ErrorType([&] { Vessa::ParseVersionLog(log); }), "System.ArgumentException");
  }
}

TEST(VersionLog, WrittenLogReadsBack) {
  Vessa::VersionLog log;
  log.Header = {"2024/06/11 10:00:00", 301, PackageType::Origin};
  log.Files = {{"a.ab", 10, 4294967295u}, {"dir\\b c.ab", 0, 0}};
  const std::string text = Vessa::FormatVersionLog(log);
  // The lines are joined by \n with none after the last one. The sample covers the highest CRC, a
  // size of zero and a name containing a space.
  EXPECT_EQ(text, "2024/06/11 10:00:00|301|origin\na.ab|10|4294967295\ndir\\b c.ab|0|0");
  const Vessa::VersionLog back = Vessa::ParseVersionLog(text);
  EXPECT_EQ(back.Header.BuildTime, log.Header.BuildTime);
  EXPECT_EQ(back.Header.Version, 301);
  EXPECT_EQ(back.Header.Type, PackageType::Origin);
  ASSERT_EQ(back.Files.size(), 2u);
  EXPECT_EQ(back.Files[0].Crc, 4294967295u);
  EXPECT_EQ(back.Files[1].Name, "dir\\b c.ab");

  // FormatPackageFlag and ParsePackageType must stay inverse to each other for these types, or a
  // package would change its type when its log is rewritten.
  for (PackageType type : {PackageType::Normal, PackageType::Encrypt, PackageType::Origin})
    EXPECT_EQ(Vessa::ParsePackageType(Vessa::FormatPackageFlag(type)), type);
}

}  // namespace
