/*
 * Checks how log text is built and delivered: composite formatting, number conversion independent
 * of the C locale, filtering in Logger, and message listeners of Debug. The formatting tests
 * compare plain return values, while the logger tests collect what reaches a handler or listener.
 * Debug's output and listeners are global, so the test that changes them puts them back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <mutex>
#include <thread>

#include "engine/log.h"
#include "engine/number_text.h"
#include "support/comma_locale.h"

namespace Engine {
namespace {

TEST(CompositeFormat, FormatsItemsAlignmentSpecsAndEscapes) {
  struct Case {
    const char* format;
    std::vector<LogArg> args;
    const char* expected;
  };
  // Doubled braces are literal, so "{{{0}}}" reads as brace, item, brace. D3 pads the digits and
  // not the sign, giving -007. Inserted text is not scanned again, so an argument "{0}" comes out
  // unchanged.
  const Case cases[] = {
      {"{0}", {LogArg("a")}, "a"},
      {"{0}: {1}", {LogArg("tag"), LogArg("msg")}, "tag: msg"},
      {"{1}{0}{1}", {LogArg(1), LogArg("x")}, "x1x"},
      {"{{{0}}}", {LogArg(7)}, "{7}"},
      {"[{0,4}]", {LogArg(12)}, "[  12]"},
      {"[{0,-4}]", {LogArg(12)}, "[12  ]"},
      {"{0:F2}", {LogArg(1.5)}, "1.50"},
      {"{0:D3}", {LogArg(-7)}, "-007"},
      {"{0:X4}", {LogArg(255)}, "00FF"},
      {"{0:N0}", {LogArg(1234567)}, "1,234,567"},
      {"{0}", {LogArg()}, ""},
      {"{0}", {LogArg(true)}, "True"},
      {"{0}", {LogArg(0.1f)}, "0.1"},
      {"{0}", {LogArg("{0}")}, "{0}"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatComposite(c.format, c.args), c.expected) << c.format;
}

TEST(CompositeFormat, MalformedFormatsThrowFormatException) {
  const char* bad[] = {"{", "}", "{1}", "{x}", "{0", "{0,a}"};
  // With a single argument "{1}" is well formed but out of range, and must fail with the same
  // exception type.
  std::vector<LogArg> args = {LogArg(1)};
  for (const char* f : bad) {
    try {
      FormatComposite(f, args);
      ADD_FAILURE() << f;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Type(), "System.FormatException") << f;
    }
  }
}

TEST(NumberText, IsCultureFreeUnderACommaDecimalLocale) {
  ScopedCommaLocale comma;
  EXPECT_EQ(FormatDouble(2.5), "2.5");
  // 2.25 is exact in binary, so this is a true tie and rounds to the even digit, 2.2.
  EXPECT_EQ(FormatComposite("{0:F1}", std::vector<LogArg>{LogArg(2.25)}), "2.2");
  EXPECT_EQ(ParseFloat("1.5"), 1.5f);
  EXPECT_FALSE(ParseFloat("1,5").has_value());
}

TEST(NumberText, ParsesWholeTextOnly) {
  EXPECT_EQ(ParseInt(" 42 "), 42);
  EXPECT_FALSE(ParseInt("42x").has_value());
  EXPECT_FALSE(ParseInt("").has_value());
  EXPECT_EQ(ParseDouble("-1e3"), -1000.0);
  EXPECT_EQ(FormatFloat(1.0f / 3.0f), "0.33333334");
}

TEST(EngineLogger, FiltersByLevelAndReportsMissingHandlerAsError) {
  auto capture = std::make_shared<CaptureLogHandler>();
  Logger logger(capture);
  logger.SetFilterLogType(LogType::Warning);
  logger.Log(LogType::Log, LogArg("dropped"));
  logger.Log(LogType::Error, LogArg("kept"));
  logger.LogWarning("tag", LogArg());
  EXPECT_EQ(capture->Texts(), (std::vector<std::string>{"kept", "tag: Null"}));

  // Enabled and with the filter fully open, so the message gets as far as the missing handler
  // instead of being dropped earlier.
  Logger empty;
  empty.SetLogEnabled(true);
  empty.SetFilterLogType(LogType::Log);
  EXPECT_THROW(empty.Log(LogArg("x")), Exception);
}

TEST(EngineLog, DefaultHandlerNotifiesListenersFromAnyThread) {
  std::vector<std::string> seen;
  std::mutex m;
  Debug::SetOutput([](LogType, const std::string&) {});
  int id = Debug::AddMessageListener([&](const std::string& text, const std::string&, LogType type) {
    std::lock_guard lock(m);
    seen.push_back(std::to_string(static_cast<int>(type)) + text);
  });
  std::thread t([] { Debug::LogWarning(LogArg("from worker")); });
  // Joining before the next message fixes the order of the two entries.
  t.join();
  Debug::LogError(LogArg("main"));
  Debug::RemoveMessageListener(id);
  Debug::Log(LogArg("after"));
  Debug::ResetOutput();
  // The leading digit is the numeric LogType: 2 for the warning, 0 for the error.
  EXPECT_EQ(seen, (std::vector<std::string>{"2from worker", "0main"}));
}

}  // namespace
}  // namespace Engine
