// The simple assembly names the host's stack traces leave facade frames out by, checked in C#.

#include <gtest/gtest.h>

#include "interop/interop_support.h"

namespace KavraTest {
namespace {

TEST(HostSupport, SimpleAssemblyNamesAreWhatGetNameGives) {
  InteropDomain f = LoadInteropFixture("assembly-names");
  EXPECT_EQ(f.RunChecks("HotUpdateScripts.AssemblyNameChecks"), "");
}

}  // namespace
}  // namespace KavraTest
