/*
 * Checks the process-wide Application state: its settings, the quit request and the listeners that
 * run when the program quits. Each case works on the same static state, so the fixture resets it
 * before and after. Listeners are added for a token, may be removed by that token, and are run by
 * NotifyQuitting, which takes effect once until Reset arms it again. Listener order, failures
 * inside a listener and calls from several threads are covered too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"

namespace Engine {
namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Reset(); }
  void TearDown() override { Application::Reset(); }
};

TEST_F(ApplicationTest, SettingsAreKeptAndResetRestoresDefaults) {
  Application::SetEditor(true);
  Application::SetPlaying(true);
  Application::SetWritableDataFolder("/data");
  Application::SetContentFolder("/content");
  Application::SetApplicationFolder("/app");
  Application::SetVersion("2.3.4");
  Application::SetTargetFrameRate(60);
  Application::Quit(3);
  EXPECT_TRUE(Application::IsEditor());
  EXPECT_TRUE(Application::IsPlaying());
  EXPECT_EQ(Application::WritableDataFolder(), "/data");
  EXPECT_EQ(Application::ContentFolder(), "/content");
  EXPECT_EQ(Application::ApplicationFolder(), "/app");
  EXPECT_EQ(Application::Version(), "2.3.4");
  EXPECT_EQ(Application::TargetFrameRate(), 60);
  EXPECT_TRUE(Application::QuitRequested());
  EXPECT_EQ(Application::QuitExitCode(), 3);

  Application::Reset();
  EXPECT_FALSE(Application::IsEditor());
  EXPECT_FALSE(Application::IsPlaying());
  EXPECT_EQ(Application::WritableDataFolder(), "");
  EXPECT_EQ(Application::Version(), "1.0");
  // The default is -1, not 0, so a reset has to restore that value and not just clear the field.
  EXPECT_EQ(Application::TargetFrameRate(), -1);
  EXPECT_FALSE(Application::QuitRequested());
  EXPECT_EQ(Application::QuitExitCode(), 0);
}

TEST_F(ApplicationTest, QuittingIsRaisedOnceInOrderUntilReset) {
  std::vector<std::string> calls;
  Application::AddQuittingListener([&] { calls.push_back("a"); });
  int b = Application::AddQuittingListener([&] { calls.push_back("b"); });
  Application::AddQuittingListener([&] { calls.push_back("c"); });
  Application::RemoveQuittingListener(b);
  Application::RemoveQuittingListener(12345);  // unknown token: nothing

  EXPECT_FALSE(Application::HasNotifiedQuitting());
  Application::NotifyQuitting();
  Application::NotifyQuitting();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(Application::HasNotifiedQuitting());

  // Reset drops the listeners and re-arms the notification; old tokens stay dead.
  Application::Reset();
  calls.clear();
  int d = Application::AddQuittingListener([&] { calls.push_back("d"); });
  // Tokens are not handed out again after a reset. If d equalled b, the stale removal below would
  // drop the new listener and "d" would never be recorded.
  EXPECT_NE(d, b);
  Application::RemoveQuittingListener(b);
  Application::NotifyQuitting();
  EXPECT_EQ(calls, (std::vector<std::string>{"d"}));
}

TEST_F(ApplicationTest, ListenersMayThrowAddOrRemoveDuringTheNotification) {
  ScopedLogCapture capture;
  std::vector<std::string> calls;
  // The first listener captures this by reference, because the token it removes exists only once
  // the third listener has been added. It reads the value during the notification, after the
  // assignment below.
  int later = 0;
  Application::AddQuittingListener([&] {
    calls.push_back("first");
    Application::RemoveQuittingListener(later);
    Application::AddQuittingListener([&] { calls.push_back("added"); });
  });
  Application::AddQuittingListener([] { throw std::runtime_error("listener failed"); });
  later = Application::AddQuittingListener([&] { calls.push_back("removed"); });
  Application::AddQuittingListener([&] { calls.push_back("last"); });
  Application::AddQuittingListener(nullptr);  // an empty listener is skipped

  Application::NotifyQuitting();
  // The throwing listener is logged and does not stop those after it. The removed one is skipped
  // although the pass had already begun, and the one added meanwhile still runs in this pass,
  // after "last".
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "last", "added"}));
  EXPECT_TRUE(capture->Contains("listener failed"));
}

TEST_F(ApplicationTest, ConcurrentNotificationsRunListenersOnce) {
  std::atomic<int> count{0};
  Application::AddQuittingListener([&] { ++count; });
  std::vector<std::thread> threads;
  // Eight threads race to notify, and just one of them may run the listener. The counter is atomic
  // so that a double run would show up as a wrong count and not as a data race.
  for (int i = 0; i < 8; ++i) threads.emplace_back([] { Application::NotifyQuitting(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count.load(), 1);
}

}  // namespace
}  // namespace Engine
