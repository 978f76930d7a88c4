// The engine facade's statics (application and time) as game code reads and writes them.

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/game_time.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

TEST(EngineFacade, ApplicationAndTimeAreTheEnginesOwn) {
  FixtureDomain f = LoadFixture();
  Class& calls = f.Type("HotUpdateScripts.EngineCalls");
  Engine::Application::Reset();
  Engine::Application::SetVersion("2.5");
  Engine::Application::SetWritableDataFolder("/data");
  Engine::Application::SetPlaying(true);
  // The time scale is process-wide, so the value found here is kept and put back at the end for
  // the tests that follow.
  const float scale = Engine::Time::TimeScale();
  Engine::Time::SetTimeScale(1.5f);
  // The managed method joins the four values with bars, in the order they were set above; the flag
  // appears as managed code prints a boolean, with a capital letter.
  EXPECT_EQ(calls.FindMethod("Describe", 0)->Invoke(nullptr).Utf8(), "2.5|/data|True|1.5");

  // Now the other direction: managed code writes and the native side reads. 0.5 has an exact
  // binary form, so the floats can be compared for equality.
  calls.FindMethod("Change", 2)->Invoke(nullptr, {30, 0.5f});
  EXPECT_EQ(Engine::Application::TargetFrameRate(), 30);
  EXPECT_EQ(Engine::Time::TimeScale(), 0.5f);
  calls.FindMethod("Quit", 1)->Invoke(nullptr, {3});
  EXPECT_TRUE(Engine::Application::QuitRequested());
  EXPECT_EQ(Engine::Application::QuitExitCode(), 3);

  Engine::Time::SetTimeScale(scale);
  Engine::Application::Reset();
}

}  // namespace
}  // namespace Runtime::Testing
