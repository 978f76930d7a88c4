// Game code's observable values, checked in C#: events only on a change, for all fourteen element types.

#include <gtest/gtest.h>

#include "interop/interop_support.h"

namespace KavraTest {
namespace {

TEST(BindablePropertyFacade, BehavesAlikeForEveryElementType) {
  InteropDomain f = LoadInteropFixture();
  EXPECT_EQ(f.RunChecks("HotUpdateScripts.BindablePropertyChecks"), "");
}

}  // namespace
}  // namespace KavraTest
