/*
 * Runs the logging code against capture handlers and compares the level, text and stack trace of
 * what arrives there. The tests of the static front change process-wide state, namely the
 * switches, the captured engine log and the installed error record, so each one puts that state
 * back before it ends. Most logger tests avoid this by building a logger directly around their own
 * capture handler. The two that call Install open a root capture first, because the installed
 * logger then forwards to that capture's handler.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error_record.h"
#include "support/comma_locale.h"

namespace Kavra::Core {
namespace {

using Engine::CaptureLogHandler;
using Engine::LogArg;
using Engine::LogType;
using Engine::ScopedLogCapture;

// Saves both process-wide switches and restores them at scope end. A destructor does this because
// a failed ASSERT returns from the test body early and would skip plain restoring code.
class SwitchGuard {
 public:
  SwitchGuard() : open_(Log::OpenLog), openError_(Log::OpenLogError) {}
  ~SwitchGuard() {
    Log::OpenLog = open_;
    Log::OpenLogError = openError_;
  }

 private:
  bool open_, openError_;
};

// Every row runs once with OpenLog on and once with it off. With it off, the eight gated rows must
// write nothing while the five error rows must still write their one entry. OpenLogError keeps the
// value it had on entry.
TEST(LogFront, EveryOperationWritesItsPrefixAtItsLevelBehindItsGate) {
  struct Case {
    const char* name;
    std::function<void()> call;
    LogType level;
    const char* text;
    // True when the call must go silent with OpenLog off; it says nothing about OpenLogError.
    bool gated;
  };
  const Case cases[] = {
      {"Print(object)", [] { Log::Print(42); }, LogType::Log, "[Kavra] 42", true},
      {"Print(object none)", [] { Log::Print(nullptr); }, LogType::Log, "[Kavra] ", true},
      {"Print(string)", [] { Log::Print("hi"); }, LogType::Log, "[>>] hi", true},
      {"Print(std::string)", [] { Log::Print(std::string("s")); }, LogType::Log, "[>>] s", true},
      {"PrintWarning", [] { Log::PrintWarning("w"); }, LogType::Warning, "<color=#ffa673>[Warnning]</color> w", true},
      {"PrintWarning none", [] { Log::PrintWarning(LogArg()); }, LogType::Warning, "<color=#ffa673>[Warnning]</color> ",
       true},
      {"Warning", [] { Log::Warning("w"); }, LogType::Warning, "<color=yellow>[主] w</color>", true},
      {"Highlight", [] { Log::Highlight("h"); }, LogType::Log, "<color=green>[>>] h</color>", true},
      {"PrintError", [] { Log::PrintError(1.5f); }, LogType::Error, "<color=#db4259>[Error]</color> 1.5", false},
      {"Error", [] { Log::Error("e"); }, LogType::Error, "<color=red>[主] e</color>", false},
      {"Exception(e)", [] { Log::Exception(Engine::Exception::InvalidOperation("bad")); }, LogType::Error,
       "<color=red>[Exception] bad</color>", false},
      {"Exception(string)", [] { Log::Exception("plain"); }, LogType::Error, "<color=red>[Exception] plain</color>",
       false},
      {"Exception(string none)", [] { Log::Exception(std::string_view()); }, LogType::Error,
       "<color=red>[Exception] </color>", false},
  };
  SwitchGuard guard;
  for (bool open : {true, false}) {
    Log::OpenLog = open;
    for (const auto& c : cases) {
      // A new capture for each call, so the size check below counts the entries of this call
      // alone.
      ScopedLogCapture capture;
      c.call();
      auto entries = capture->Entries();
      if (c.gated && !open) {
        EXPECT_TRUE(entries.empty()) << c.name << " wrote with OpenLog off";
        // A silent call has no first entry, so the checks below must not be reached.
        continue;
      }
      // An ASSERT, because the next two lines read entries[0], which does not exist when nothing
      // was written.
      ASSERT_EQ(entries.size(), 1u) << c.name << " open=" << open;
      EXPECT_EQ(entries[0].type, c.level) << c.name;
      EXPECT_EQ(entries[0].text, c.text) << c.name;
    }
  }
}

// Copies each line into a string of its own, since the view passed in need not outlive the call.
class LinesRecord final : public ErrorRecord {
 public:
  void Append(std::string_view line) override { lines.emplace_back(line); }
  void Save() override {}
  std::vector<std::string> lines;
};

TEST(LogFront, ErrorAndRecordLogsNothingAndAppendsLinesInOrderToTheInstalledRecord) {
  ScopedLogCapture capture;
  Log::ErrorAndRecord("before any record");  // dropped, not a crash
  LinesRecord record;
  // The record is a local passed by raw pointer, so it must be uninstalled before this scope ends.
  ErrorRecord::Install(&record);
  Log::ErrorAndRecord("one");
  // An empty line still counts as a line: the expected list holds "" between "one" and "three".
  Log::ErrorAndRecord("");
  Log::ErrorAndRecord("three");
  // Ends the recording; "after" must not show up in the lines.
  ErrorRecord::Install(nullptr);
  Log::ErrorAndRecord("after");
  EXPECT_TRUE(capture->Entries().empty());
  EXPECT_EQ(record.lines, (std::vector<std::string>{"one", "", "three"}));
}

// The enabled flag wins over the filter: while it is off, even an exception is refused. While it
// is on, the filter is the lowest level let through, so Warning refuses Log but admits Assert, and
// Exception refuses Error.
TEST(FrameworkLogger, IsLogTypeAllowedFollowsFilterAndEnabled) {
  struct Case {
    bool enabled;
    LogType filter;
    LogType level;
    bool allowed;
  };
  const Case cases[] = {
      {false, LogType::Log, LogType::Error, false},      {false, LogType::Log, LogType::Exception, false},
      {true, LogType::Log, LogType::Log, true},          {true, LogType::Log, LogType::Exception, true},
      {true, LogType::Warning, LogType::Log, false},     {true, LogType::Warning, LogType::Assert, true},
      {true, LogType::Error, LogType::Error, true},      {true, LogType::Error, LogType::Warning, false},
      {true, LogType::Exception, LogType::Error, false}, {true, LogType::Exception, LogType::Exception, true},
  };
  for (const auto& c : cases) {
    Logger logger(std::make_shared<CaptureLogHandler>());
    logger.SetLogEnabled(c.enabled);
    logger.SetFilterLogType(c.filter);
    EXPECT_EQ(logger.IsLogTypeAllowed(c.level), c.allowed)
        << "enabled=" << c.enabled << " filter=" << int(c.filter) << " level=" << int(c.level);
  }
}

// A logger given a handler starts enabled and lets everything from Log up through. One without a
// handler starts disabled, with the filter at Error.
TEST(FrameworkLogger, ConstructorsSetTheirDefaults) {
  Logger withHandler(std::make_shared<CaptureLogHandler>());
  EXPECT_TRUE(withHandler.GetLogEnabled());
  EXPECT_EQ(withHandler.GetFilterLogType(), LogType::Log);
  Logger bare;
  EXPECT_FALSE(bare.GetLogEnabled());
  EXPECT_EQ(bare.GetFilterLogType(), LogType::Error);
  EXPECT_EQ(bare.GetLogHandler(), nullptr);
  // A bare logger is disabled, so it has to be enabled for the message to get as far as the
  // missing handler. Error already passes its default filter.
  bare.SetLogEnabled(true);
  EXPECT_THROW(bare.Log(LogType::Error, LogArg("x")), Engine::Exception) << "a missing handler is a defined error";
}

// An empty argument is written as "Null", and a tag is joined to its message with ": ".
// Placeholders are replaced only by LogFormat, where "{1}-{0}" with 1 and "b" gives "b-1"; the
// same braces in a plain message stay as they are.
TEST(FrameworkLogger, FormatsTaggedAndUntaggedMessages) {
  auto capture = std::make_shared<CaptureLogHandler>();
  Logger logger(capture);
  logger.Log(LogType::Log, LogArg());
  logger.Log(LogType::Warning, "tag", LogArg("msg"));
  logger.Log(LogArg("{0} stays literal"));
  logger.LogError("E", LogArg(3));
  logger.LogWarning("W", LogArg());
  const LogArg args[] = {LogArg(1), LogArg("b")};
  logger.LogFormat(LogType::Log, "{1}-{0}", args);
  EXPECT_EQ(capture->Texts(),
            (std::vector<std::string>{"Null", "tag: msg", "{0} stays literal", "E: 3", "W: Null", "b-1"}));
  auto entries = capture->Entries();
  EXPECT_EQ(entries[1].type, LogType::Warning);
  EXPECT_EQ(entries[3].type, LogType::Error);
}

TEST(FrameworkLogger, FloatMessagesUseAPointUnderACommaLocale) {
  auto capture = std::make_shared<CaptureLogHandler>();
  Logger logger(capture);
  {
    // The comma locale holds only for this block, so the formatting happens under it and the
    // comparison after it. A locale-dependent conversion would give "2,5" here.
    Engine::ScopedCommaLocale comma;
    logger.Log(LogArg(2.5f));
    logger.Log("t", LogArg(0.25));
  }
  EXPECT_EQ(capture->Texts(), (std::vector<std::string>{"2.5", "t: 0.25"}));
}

// Builds an exception with two independent traces: the managed one, stored as data under
// "StackTrace" only when given, and the native one, which is always "native frames". Passing
// nullopt leaves the key out altogether, which is not the same as an empty trace.
Engine::Exception WithTrace(std::string message, std::optional<std::string> trace,
                            std::shared_ptr<const Engine::Exception> inner = nullptr) {
  Engine::Exception e("System.Exception", std::move(message), std::move(inner));
  if (trace) e.SetData("StackTrace", *trace);
  e.SetStackTrace("native frames");
  return e;
}

std::string Header() { return Logger::TraceHeader(); }

// The logger follows the chain from the outer exception inwards, collects the managed traces and
// writes them innermost first, separated by blank lines. The marker and the exception's own stack
// come after them.
TEST(FrameworkLogger, MergesManagedTracesInnermostFirst) {
  struct Case {
    const char* name;
    Engine::Exception exception;
    std::string expectedStack;
  };
  auto inner = std::make_shared<Engine::Exception>(WithTrace("inner", "at Inner()"));
  // Has no managed trace itself but wraps an exception that has one. That "at Inner()" is missing
  // from the expected stack shows that the walk stops here and does not skip the gap.
  auto middleless = std::make_shared<Engine::Exception>(WithTrace("mid", std::nullopt, inner));
  std::shared_ptr<const Engine::Exception> deep;
  // Builds 25 links from the inside out: e24 is made first with no inner exception, each later one
  // wraps the one before, and e0 ends up outermost.
  for (int i = 24; i >= 0; --i)
    deep = std::make_shared<Engine::Exception>(WithTrace("e" + std::to_string(i), "t" + std::to_string(i), deep));
  std::string deepTraces;
  // Twenty links counted from the outermost are t0 to t19. Written innermost first they run from
  // t19 down to t0, and t20 to t24 are cut off.
  for (int i = 19; i >= 0; --i) deepTraces += (i == 19 ? "" : "\n\n") + std::string("t") + std::to_string(i);

  const std::string marker = "\n\n==========Normal StackTrace=========\n";
  const Case cases[] = {
      {"no trace is forwarded untouched", WithTrace("plain", std::nullopt, inner), "native frames"},
      {"outer and inner", WithTrace("outer", "at Outer()", inner),
       Header() + "at Inner()\n\nat Outer()" + marker + "native frames"},
      {"a link without a trace ends the chain", WithTrace("outer", "at Outer()", middleless),
       Header() + "at Outer()" + marker + "native frames"},
      {"at most twenty links", *deep, Header() + deepTraces + marker + "native frames"},
  };
  for (const auto& c : cases) {
    auto capture = std::make_shared<CaptureLogHandler>();
    Logger logger(capture);
    logger.LogException(c.exception);
    auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 1u) << c.name;
    EXPECT_EQ(entries[0].type, LogType::Exception) << c.name;
    EXPECT_EQ(entries[0].stackTrace, c.expectedStack) << c.name;
  }
}

TEST(FrameworkLogger, UnwritableTraceIsLoggedAsASeparateErrorFirst) {
  ScopedLogCapture root;  // the separate entry goes through the engine log, which reaches this logger again
  auto inner = root.Handler();
  auto logger = Logger::Install();
  auto e = WithTrace("outer", "at Outer()");
  // The merged text can no longer be stored in the exception, so it has to travel in an entry of
  // its own.
  e.SetStackTraceWritable(false);
  logger->LogException(e);
  auto entries = inner->Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, LogType::Error);
  // The separate entry carries the header and the managed trace, without the marker and the native
  // frames. Those stay with the exception entry that follows.
  EXPECT_EQ(entries[0].text, "下面的报错的额外信息：\n" + Header() + "at Outer()");
  EXPECT_EQ(entries[1].type, LogType::Exception);
  EXPECT_EQ(entries[1].stackTrace, "native frames");
}

// If the second logger wrapped the first, the exception would pass through two merges. A single
// entry with one header and one marker shows that it passes through one.
TEST(FrameworkLogger, InstallingTwiceDoesNotStackTheMerge) {
  ScopedLogCapture root;
  auto first = Logger::Install();
  auto second = Logger::Install();
  EXPECT_EQ(second->GetLogHandler(), root.Handler()) << "the second logger wraps the handler behind the first";
  Engine::Debug::LogException(WithTrace("boom", "at Hot()"));
  auto entries = root->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].stackTrace, Header() + "at Hot()\n\n==========Normal StackTrace=========\nnative frames");
}

TEST(FrameworkLogger, DisabledLoggerDropsExceptions) {
  auto capture = std::make_shared<CaptureLogHandler>();
  Logger logger(capture);
  logger.SetLogEnabled(false);
  logger.LogException(WithTrace("x", "t"));
  logger.SetLogEnabled(true);
  logger.SetFilterLogType(LogType::Error);
  logger.LogException(WithTrace("y", std::nullopt));  // exceptions ignore the level filter
  // "x" is dropped while the logger is disabled, and "y" gets through once it is enabled again.
  EXPECT_EQ(capture->Entries().size(), 1u);
}

}  // namespace
}  // namespace Kavra::Core
