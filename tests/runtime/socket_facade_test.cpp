// The event socket as game code uses it: C# adds a SocketIOComponent to a scene object, connects to a real
// Socket.IO server on loopback, emits with and without acknowledgements and receives events and
// acknowledgements on the main thread as frames run. Each wait is bounded and names what did not come.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/net/net_components.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "net_server/socket_server.h"
#include "runtime/class.h"
#include "runtime/fixture_support.h"
#include "runtime/method.h"

namespace Runtime::Testing {
namespace {

// Each test calls static C# methods of the "socket" fixture through Call, then steps frames until
// the probe log shows the expected text. FramesUntil moves every new probe entry into `recorded`,
// which is never emptied during a test, so counts run from the test's start and an entry that came
// early still satisfies a later wait. SetUp empties the probe log first, so nothing from an
// earlier test is counted.
class SocketFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    Engine::FrameLoop::Get().SetClock(clock);
    Engine::Application::SetPlaying(true);
    Kavra::Net::RegisterNetComponents();
    log.emplace();
    ProbeLog::Take();
  }
  void TearDown() override {
    log.reset();
    Engine::EngineState::Reset();
    if (f.domain) f.domain->Unload();
  }

  ObjectRef Call(const char* method, std::initializer_list<Arg> args = {}) {
    // The overload is chosen by name and argument count and must exist, since the result is used
    // at once. The null receiver means the method is static.
    return calls.FindMethod(method, static_cast<int>(args.size()))->Invoke(nullptr, args);
  }
  // Runs frames until `done` holds; false after the limit.
  template <typename Pred>
  bool FramesUntil(Pred done, double seconds = 10) {
    // The limit is real time because the answers cross a real connection, while game time moves by
    // hand. With at least 5 ms of sleep a round, 10 s allow at most 2000 rounds, or 20 s of game
    // time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      clock->Advance(0.01);
      Engine::FrameLoop::Get().Step(0.01f);
      // Entries are gathered before `done` is asked, so the predicate sees what this very frame
      // recorded.
      for (auto& e : ProbeLog::Take()) recorded.push_back(e);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool FramesUntilRecorded(const std::string& entry, int times = 1) {
    return FramesUntil([&] { return Recorded(entry) >= times; });
  }
  int Recorded(const std::string& entry) const {
    return static_cast<int>(std::count(recorded.begin(), recorded.end(), entry));
  }

  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>(10.0);
  std::optional<Engine::ScopedLogCapture> log;
  // `calls` refers into `f`, so `f` must stay declared before it.
  FixtureDomain f = LoadFixture("socket");
  Class& calls = f.Type("HotUpdateScripts.SocketCalls");
  std::vector<std::string> recorded;
};

TEST_F(SocketFacade, GameCodeTalksToARealServer) {
  Kavra::Net::Testing::SocketServer server;
  Call("Open", {server.Url()});
  ASSERT_TRUE(FramesUntilRecorded("connect on main thread True"))
      << "game code never saw the connection, on the main thread";
  ASSERT_TRUE(FramesUntil([&] { return !Call("Sid").Utf8().empty(); })) << "no session id";

  Call("Echo");
  ASSERT_TRUE(FramesUntilRecorded(R"(echo {"from":"C#","n":[1,2]})")) << "the echo event never reached the C# handler";
  Call("Ask");
  ASSERT_TRUE(FramesUntilRecorded(R"(ack [{"ok":true,"got":{"n":2}}])")) << "the C# acknowledgement never ran";
  Call("SendAwaited");
  ASSERT_TRUE(FramesUntilRecorded("sent True")) << "the awaited send never finished";
  ASSERT_TRUE(FramesUntilRecorded(R"(echo "awaited")"));
  EXPECT_EQ(Call("Url").Utf8(), server.Url());

  Call("OtherForms");
  // The waits follow the list, but the entries may arrive in any order, because earlier ones stay
  // in `recorded`.
  for (const char* entry : {"callback sent True", R"(echo "callback form")", R"(echo "raw message")",
                            "packet sent True", R"(echo "packet")", "local local"})
    ASSERT_TRUE(FramesUntilRecorded(entry)) << "game code never saw: " << entry;

  Call("StopEcho");
  Call("EchoText", {"after off"});
  // Ask goes out after the text, so its acknowledgement marks a point by which the echo had its
  // chance to come. The wait is for 2 because the first Ask's identical entry still counts.
  Call("Ask");
  ASSERT_TRUE(FramesUntilRecorded(R"(ack [{"ok":true,"got":{"n":2}}])", 2)) << "the second acknowledgement never ran";
  EXPECT_EQ(Recorded(R"(echo "after off")"), 0) << "Off did not remove the C# handler";
  Call("Close");
}

TEST_F(SocketFacade, CodecAndSettingsFromGameCode) {
  EXPECT_EQ(
      Call("Codec").Utf8(),
      R"(42/chat,5["ev",{"a":1}]|[Packet: enginePacketType=MESSAGE, socketPacketType=EVENT, attachments=-1, nsp=/chat, id=5, json=["ev",{"a":1}]]|[SocketIOEvent: name=ev, data={"a":1}])");
  EXPECT_EQ(Call("Failures").Utf8(),
            "Packet decoding failed: x|Invalid parameter type. NUMBER received while expecting STRING");
  EXPECT_EQ(Call("Defaults").Utf8(), "5 30 25 60 open");
}

}  // namespace
}  // namespace Runtime::Testing
