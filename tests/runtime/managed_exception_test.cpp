// Managed exceptions reaching C++: type, message, inner chain, data and the managed stack trace.

#include <gtest/gtest.h>

#include "core/log.h"
#include "engine/log.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

// Calls the failing managed method and returns a copy of the exception, so tests can inspect it
// outside a catch block. If nothing is thrown it raises a runtime_error, since it would have no
// exception to return.
ManagedException ThrowWithInner(const FixtureDomain& f) {
  try {
    f.Type("HotUpdateScripts.Failures").FindMethod("ThrowWithInner", 0)->Invoke(nullptr);
  } catch (const ManagedException& e) {
    return e;
  }
  throw std::runtime_error("ThrowWithInner did not throw");
}

TEST(ManagedException, ArrivesWithTypeMessageInnerChainDataAndTrace) {
  FixtureDomain f = LoadFixture();
  ManagedException e = ThrowWithInner(f);

  EXPECT_EQ(e.Type(), "System.ArgumentException");
  EXPECT_EQ(e.Message(), "outer failure");
  EXPECT_EQ(e.DataValue("code"), "42");
  ASSERT_EQ(e.Data().size(), 3u);  // code, none, StackTrace
  // Indexing by position relies on Data keeping a stable order, with "none" second.
  EXPECT_EQ(e.Data()[1].first, "none");
  // A key whose value is null stays in the list with an empty optional, so it differs from a
  // missing key.
  EXPECT_FALSE(e.Data()[1].second.has_value());

  std::string trace = e.ManagedStackTrace();
  EXPECT_EQ(e.DataValue(ManagedException::StackTraceKey), trace);
  EXPECT_NE(trace.find("HotUpdateScripts.Failures.ThrowWithInner"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Failures.cs:"), std::string::npos) << "symbols loaded from memory give files and lines:\n"
                                                           << trace;
  EXPECT_TRUE(e.StackTrace().empty()) << "the managed trace must not be printed twice";

  // The cast gives null both when there is no inner exception and when it is not a managed one, so
  // the assertion below guards every later use of inner.
  auto inner = std::dynamic_pointer_cast<const ManagedException>(e.InnerException());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Type(), "System.InvalidOperationException");
  EXPECT_EQ(inner->Message(), "inner failure");
  EXPECT_NE(inner->ManagedStackTrace().find("HotUpdateScripts.Failures.Inner"), std::string::npos)
      << inner->ManagedStackTrace();
  // The chain ends here: one outer exception and one inner.
  EXPECT_EQ(inner->InnerException(), nullptr);

  EXPECT_EQ(e.Describe(),
            "System.ArgumentException: outer failure ---> System.InvalidOperationException: inner failure");
  EXPECT_EQ(e.Object().ClassName(), "System.ArgumentException");
}

TEST(ManagedException, WithoutSymbolsTheTraceNamesMethodsButNoFiles) {
  // The false argument loads the fixture without symbols. Method names come from the assembly's
  // own metadata and remain, while file names and lines need the symbols.
  FixtureDomain f = LoadFixture("no-symbols", false);
  std::string trace = ThrowWithInner(f).ManagedStackTrace();
  EXPECT_NE(trace.find("HotUpdateScripts.Failures.ThrowWithInner"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Failures.cs"), std::string::npos) << trace;
}

TEST(ManagedException, TheOutParameterFormReturnsItInstead) {
  FixtureDomain f = LoadFixture();
  std::optional<ManagedException> error;
  // Passing the optional selects the overload that stores the exception instead of throwing it;
  // the empty braces are the argument list.
  ObjectRef result = f.Type("HotUpdateScripts.Failures").FindMethod("ThrowWithInner", 0)->Invoke(nullptr, {}, error);
  EXPECT_TRUE(result.IsNull());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message(), "outer failure");
}

TEST(ManagedException, TheFrameworkLoggerMergesItsTracesIntoTheReport) {
  FixtureDomain f = LoadFixture();
  Engine::ScopedLogCapture capture;
  // Installed after the capture exists, so the report the logger builds ends up in that capture.
  auto logger = Kavra::Core::Logger::Install();
  f.Type("HotUpdateScripts.Failures").FindMethod("LogCaught", 0)->Invoke(nullptr);  // Engine.Debug.LogException
  // Makes the capture's handler the active one again once the call has been logged.
  Engine::Debug::Logger().SetLogHandler(capture.Handler());

  auto entries = capture->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, Engine::LogType::Exception);
  EXPECT_NE(entries[0].text.find("outer failure"), std::string::npos) << entries[0].text;
  const std::string& report = entries[0].stackTrace;
  std::size_t header = report.find(Kavra::Core::Logger::TraceHeader());
  std::size_t inner = report.find("HotUpdateScripts.Failures.Inner");
  // The search starts at the inner trace, so an outer name found only before it counts as not
  // found and fails the assertion below. When inner itself is missing, the search starts at 0.
  std::size_t outer = report.find("HotUpdateScripts.Failures.ThrowWithInner", inner == std::string::npos ? 0 : inner);
  ASSERT_NE(header, std::string::npos) << report;
  ASSERT_NE(inner, std::string::npos) << report;
  ASSERT_NE(outer, std::string::npos) << report;
  EXPECT_LT(header, inner);
  EXPECT_LT(inner, outer) << "the innermost trace comes first";
}

}  // namespace
}  // namespace Runtime::Testing
