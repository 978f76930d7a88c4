// Log calls of game code carry its call stack in a domain that redirected them when it was registered.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "bridge/boot_support.h"
#include "bridge/domain_registration.h"
#include "bridge/load_interpreter.h"
#include "bridge/method_redirection.h"
#include "core/log.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/log_redirect.h"
#include "runtime/method.h"

namespace KavraTest {
namespace {

// Separates a message from the stack appended to it; the test splits each logged text here.
constexpr const char* kSuffix = "\n\n==========Mono StackTrace==========\n";

class LogRedirections : public ::testing::Test {
 protected:
  // Both switches are static, so they are turned on again for whichever test follows.
  ~LogRedirections() override {
    Kavra::Core::Log::OpenLog = true;
    Kavra::Core::Log::OpenLogError = true;
  }
};

TEST_F(LogRedirections, TheSwitchesAtRegistrationChooseWhichCallsCarryTheStack) {
  struct Row {
    bool openLogAtRegistration, openLogErrorAtRegistration, openLogAfter;
    // Expected lines, "+" marking those with the stack.
    std::vector<std::string> lines;
  };
  // OpenLog at registration decides for the plain, warning and engine lines, OpenLogError for the
  // error lines. In the second row only the errors have a "+", in the third only the others. A
  // lone "+" is an empty message with a stack; the unredirected call writes "Null" in its place.
  const std::vector<Row> rows = {
      {true,
       true,
       true,
       {"+[>>] plain", "+[>>] object", "+<color=#ffa673>[Warnning]</color> warned",
        "+<color=yellow>[热] careful</color>", "+[>>] <color=green>[HOT] bright</color>",
        "+<color=#db4259>[Error]</color> failed", "+<color=red>[热] broken</color>", "+engine", "+"}},
      {false,
       true,
       true,
       {"[>>] plain", "[Kavra] object", "<color=#ffa673>[Warnning]</color> warned",
        "<color=yellow>[主] careful</color>", "<color=green>[>>] bright</color>",
        "+<color=#db4259>[Error]</color> failed", "+<color=red>[热] broken</color>", "engine", "+"}},
      {true,
       false,
       true,
       {"+[>>] plain", "+[>>] object", "+<color=#ffa673>[Warnning]</color> warned",
        "+<color=yellow>[热] careful</color>", "+[>>] <color=green>[HOT] bright</color>",
        "<color=#db4259>[Error]</color> failed", "<color=red>[主] broken</color>", "+engine", "Null"}},
      // Turned off afterwards: the gated calls write nothing, the redirected warning still goes to the engine.
      {true,
       true,
       false,
       {"+<color=yellow>[热] careful</color>", "+<color=#db4259>[Error]</color> failed",
        "+<color=red>[热] broken</color>", "+engine", "+"}},
  };
  for (const Row& row : rows) {
    // A new world per row starts with an empty log, so the lines compared below come from this row
    // alone.
    BootWorld world;
    // Must be set before InitializeInterpreter, which picks the calls to redirect from the
    // switches as they stand then.
    Kavra::Core::Log::OpenLog = row.openLogAtRegistration;
    Kavra::Core::Log::OpenLogError = row.openLogErrorAtRegistration;
    auto domain = Runtime::Domain::Create("logs");
    // The symbols are what gives the stack frames their file and line.
    domain->LoadAssembly(std::as_bytes(std::span(FixtureDll())), std::as_bytes(std::span(FixtureSymbols())));
    Kavra::Core::LoadInterpreter::InitializeInterpreter(*domain);
    // Changed after registration to show that the choice of redirected calls stays as it was,
    // while the switch still gates what the facades write.
    Kavra::Core::Log::OpenLog = row.openLogAfter;
    Kavra::Core::Log::OpenLogError = true;
    domain->FindClass("HotUpdateScripts.Redirections.Calls")->FindMethod("Logs", 0)->Invoke(nullptr, {});

    std::vector<std::string> lines;
    for (const std::string& text : world.Log().Texts()) {
      size_t at = text.find(kSuffix);
      // Turns a text with a stack into "+" and its message, the form used in the rows; a text
      // without one is kept whole.
      std::string line = at == std::string::npos ? text : "+" + text.substr(0, at);
      if (at != std::string::npos) {
        // Starts right after the separator, so the first characters are those of the first frame.
        const std::string stack = text.substr(at + std::string(kSuffix).size());
        EXPECT_TRUE(stack.starts_with("  at HotUpdateScripts.Redirections.Calls.Logs"))
            << "the caller's frame comes first:\n"
            << stack;
        EXPECT_NE(stack.find("RedirectionTypes.cs:"), std::string::npos) << "with file and line:\n" << stack;
        EXPECT_EQ(stack.find("Kavra.Core.Log"), std::string::npos) << "the facades' own frames are left out:\n"
                                                                   << stack;
      }
      lines.push_back(line);
    }
    EXPECT_EQ(lines, row.lines) << "OpenLog " << row.openLogAtRegistration << ", OpenLogError "
                                << row.openLogErrorAtRegistration << " at registration, OpenLog " << row.openLogAfter
                                << " afterwards";
    // The registration belongs to this domain and is dropped before the domain unloads.
    Kavra::Core::Registrations::Forget(*domain);
    domain->Unload();
  }
}

// Both readings of one log call's stack. native is empty where the native reader leaves the work
// to the managed trace.
struct CallerStacks {
  std::optional<std::string> native;
  std::string managed;
};

// The log hook is a plain function pointer and can carry no state, so its results are collected in
// a static list that the test clears before each shape.
std::vector<CallerStacks>& RecordedStacks() {
  static std::vector<CallerStacks> stacks;
  return stacks;
}

// Runs inside the log call, while the game code's frames are still on the stack for both readers
// to see.
std::optional<std::string> RecordBothStacks(std::string_view) {
  const Runtime::Domain& domain = Kavra::Core::MethodRedirection::CallingDomain();
  RecordedStacks().push_back({Kavra::Core::MethodRedirection::NativeCallerStack(domain),
                              Kavra::Core::MethodRedirection::ManagedCallerStack(domain)});
  return std::nullopt;
}

// The stack read natively is the managed trace's text wherever it is given; the frames it leaves to the
// managed trace are the generic, compiler-generated and state-machine ones.
TEST_F(LogRedirections, TheNativeCallerStackIsTheManagedTracesText) {
  struct Row {
    const char* shape;
    bool native;  // read natively, not left to the managed trace
  };
  // A false row permits an empty native result but does not demand it; a native stack given there
  // still has to equal the managed one.
  const Row rows[] = {
      {"plain", true},
      {"parameters", true},
      {"no namespace", true},
      {"struct", true},
      {"nested", true},
      {"nested twice", true},
      {"override", true},
      {"explicit interface", true},
      {"constructors", true},
      {"property", true},
      {"operator", true},
      {"recursion", true},
      {"core library between", true},
      {"reflection", true},
      {"delegate", true},
      {"generic class", false},
      {"generic method", false},
      {"generic parameter", false},
      {"lambda", false},
      {"iterator", false},
      {"async", false},
      {"hand machine", false},
  };
  BootWorld world;
  auto domain = Runtime::Domain::Create("stacks");
  domain->LoadAssembly(std::as_bytes(std::span(FixtureDll())), std::as_bytes(std::span(FixtureSymbols())));
  Kavra::Core::LoadInterpreter::InitializeInterpreter(*domain);
  // Set after InitializeInterpreter, so the recorder is the hook in place when the shapes log.
  Runtime::SetManagedLogRedirect(&RecordBothStacks);
  Runtime::Method* run = domain->FindClass("HotUpdateScripts.Stacks.StackShapes")->FindMethod("Run", 1);
  for (const Row& row : rows) {
    RecordedStacks().clear();
    run->Invoke(nullptr, {domain->NewString(row.shape)});
    // Without a recorded call the loop below would check nothing and the shape would pass
    // unnoticed.
    ASSERT_FALSE(RecordedStacks().empty()) << row.shape;
    // One shape may log more than once, and each call is compared by itself.
    for (const CallerStacks& stacks : RecordedStacks()) {
      // Run calls into every shape, so its frame must be in each managed trace; this also shows
      // that the trace is not empty.
      EXPECT_NE(stacks.managed.find("StackShapes.Run (System.String shape)"), std::string::npos) << row.shape << ":\n"
                                                                                                 << stacks.managed;
      if (stacks.native) {
        EXPECT_EQ(*stacks.native, stacks.managed) << row.shape;
      } else {
        EXPECT_FALSE(row.native) << row.shape << " is left to the managed trace";
      }
    }
  }
  // Puts the regular hook in place of the recorder, which would otherwise stay for later tests.
  Kavra::Core::MethodRedirection::Install();
  Kavra::Core::Registrations::Forget(*domain);
  domain->Unload();
}

}  // namespace
}  // namespace KavraTest
