// The event-socket client against a real Socket.IO 4 server (npm "socket.io", older-protocol clients
// allowed) on loopback: connect with a session id, events both ways, acknowledgements both ways, a server
// restart and a frozen server found by the ping timeout. Frames are stepped until an expected state
// arrives, each wait bounded with a message that names what did not happen.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/net/socket_io_component.h"
#include "engine/application.h"
#include "engine/engine_fixture.h"
#include "engine/scene_object.h"
#include "net_server/socket_server.h"

namespace Kavra::Net::Testing {
namespace {

JsonValue J(const char* text) { return JsonValue::Parse(text); }

// Each test gets its own server process and a client component that is not yet connected; the test
// calls Start and then steps frames. Events land in raised, log text in debug. The mutex guards
// debug alone, so the event handlers have to run on the thread that calls Step.
class SocketIOServerTest : public Engine::Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Application::SetPlaying(true);
    server.emplace();
    socket = &Engine::SceneObject::Create("Socket").AddComponent<SocketIOComponent>();
    socket->debugMethod = [this](const std::string& text) {
      std::lock_guard lock(mutex);
      debug.push_back(text);
    };
    for (const char* name : {"connect", "disconnect", "echo", "question", "answered"}) {
      // An event without data is recorded as an empty string, distinct from an empty JSON string,
      // whose text keeps its two quotes.
      socket->On(name, MakeEventHandler([this, name = std::string(name)](const SocketIOEvent& e) {
                   raised.push_back({name, e.data ? e.data->ToString() : ""});
                 }));
    }
  }
  void TearDown() override {
    // Null if the server failed to start, as SetUp then threw before adding the component. The
    // server goes last so that the client closes against a live peer.
    if (socket) socket->Close();
    EngineTest::TearDown();
    server.reset();
  }

  void Start(KSocketConfig config = {}) {
    socket->Init(server->Url(), config);
    socket->Connect();
  }

  // Steps frames (real time passing) until `done` holds; false after `seconds`.
  template <typename Pred>
  bool StepUntil(Pred done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      // A frame runs before the first check, so even a condition that already holds costs one
      // Step.
      Step();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& r : raised) n += r.first == name;
    return n;
  }
  // Nullopt means the event was never raised; an empty string means it came without data.
  std::optional<std::string> Last(const std::string& name) const {
    for (auto it = raised.rbegin(); it != raised.rend(); ++it)
      if (it->first == name) return it->second;
    return std::nullopt;
  }
  // The acknowledgement id of the first received event named `name`, read from the raw messages.
  std::optional<int32_t> IdOfReceived(const std::string& name) {
    std::lock_guard lock(mutex);
    const std::string prefix = "[SocketIO] Raw message: ";
    for (const auto& line : debug) {
      if (line.rfind(prefix, 0) != 0) continue;
      Packet p = Decoder().Decode(line.substr(prefix.size()));
      // An event's JSON is an array led by its name, as in ["question",{"q":"ready?"}].
      if (p.socketPacketType == SocketPacketType::EVENT && p.json && p.json->Count() > 0 &&
          (*p.json)[0].StringContent() == name) {
        return p.id;
      }
    }
    return std::nullopt;
  }

  std::optional<SocketServer> server;
  SocketIOComponent* socket = nullptr;
  std::vector<std::pair<std::string, std::string>> raised;
  std::mutex mutex;
  std::vector<std::string> debug;
};

TEST_F(SocketIOServerTest, ConnectsWithASessionIdAndEventsGoBothWays) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Count("connect") == 1 && !socket->sid().empty(); }))
      << "no connection with a session id";
  socket->Emit("echo", J(R"({"a":[1,"x"],"say \"hi\"":"é"})"));
  ASSERT_TRUE(StepUntil([&] { return Count("echo") == 1; })) << "the server's echo never came back";
  EXPECT_EQ(Last("echo"), R"({"a":[1,"x"],"say \"hi\"":"é"})");
  socket->Emit("echo", std::string("quote \" and \\ survive"));
  ASSERT_TRUE(StepUntil([&] { return Count("echo") == 2; }));
  EXPECT_EQ(Last("echo"), R"("quote \" and \\ survive")");
}

TEST_F(SocketIOServerTest, AcknowledgementsInEachDirection) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Count("connect") == 1; })) << "no connection";
  std::optional<std::string> answer;
  socket->Emit("ask", J(R"({"n":1})"),
               [&](const std::optional<JsonValue>& json) { answer = json ? json->ToString() : "none"; });
  ASSERT_TRUE(StepUntil([&] { return answer.has_value(); })) << "the server's acknowledgement never ran";
  // The acknowledgement arrives as the array of its arguments, hence the outer brackets around the
  // one object.
  EXPECT_EQ(*answer, R"([{"ok":true,"got":{"n":1}}])");

  socket->Emit("ask-me");
  ASSERT_TRUE(StepUntil([&] { return Count("question") == 1; })) << "the server's question never came";
  EXPECT_EQ(Last("question"), R"({"q":"ready?"})");
  auto id = IdOfReceived("question");
  ASSERT_TRUE(id && *id >= 0) << "the question carries no acknowledgement id";
  // Answers by hand with the id the server sent, which is how it matches the reply to its
  // question. The single array element becomes the argument that comes back in "answered".
  socket->EmitPacket(Packet(EnginePacketType::MESSAGE, SocketPacketType::ACK, 0, "/", *id, J(R"(["yes"])")));
  ASSERT_TRUE(StepUntil([&] { return Count("answered") == 1; })) << "the server did not get our acknowledgement";
  EXPECT_EQ(Last("answered"), R"("yes")");
}

TEST_F(SocketIOServerTest, ReconnectsAfterTheServerRestarts) {
  Start();
  ASSERT_TRUE(StepUntil([&] { return Count("connect") == 1 && !socket->sid().empty(); })) << "no first connection";
  const std::string first = socket->sid();
  const uint16_t port = server->Port();
  server->Kill();
  ASSERT_TRUE(StepUntil([&] { return Count("disconnect") == 1; })) << "the server's end was not seen";
  // The same port is needed because the client still holds the address given to Init. Emplace
  // destroys the killed server first, whose second Kill finds nothing left to end.
  server.emplace(SocketServer::Options{.port = port});
  // The second connect alone is not enough: the new session id must have arrived as well, and
  // differ from the first.
  ASSERT_TRUE(StepUntil([&] { return Count("connect") == 2 && !socket->sid().empty() && socket->sid() != first; }, 20))
      << "no reconnection to the restarted server";
  socket->Emit("echo", J(R"({"after":"restart"})"));
  ASSERT_TRUE(StepUntil([&] { return Count("echo") == 1; })) << "no echo after the reconnection";
}

TEST_F(SocketIOServerTest, AFrozenServerIsFoundByThePingTimeout) {
  KSocketConfig config;
  config.pingInterval = 0.3f;
  config.pingTimeout = 1;
  Start(config);
  ASSERT_TRUE(StepUntil([&] { return Count("connect") == 1; })) << "no connection";
  // Pings are answered while the server runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // The condition holds at once, so this runs exactly one frame: a disconnect noticed during the
  // sleep gets its chance to be raised before the count is read.
  ASSERT_TRUE(StepUntil([&] { return true; }));
  EXPECT_EQ(Count("disconnect"), 0) << "a live server was taken for dead";
  // A stopped process keeps its sockets open, so no end of connection arrives and only the missing
  // ping answers can give it away.
  server->Pause();
  ASSERT_TRUE(StepUntil([&] { return Count("disconnect") == 1; }, 15)) << "the frozen server was not detected";
  // While stopped, the server cannot finish a new handshake, so the second connect can come only
  // after this.
  server->Resume();
  ASSERT_TRUE(StepUntil([&] { return Count("connect") == 2; }, 30)) << "no reconnection once the server ran again";
}

}  // namespace
}  // namespace Kavra::Net::Testing
