// The event-socket client over the scripted WebSocket: the wire form of every emit, acknowledgements and
// events raised on the main thread in the per-frame step, expiry, pings, reconnects, the connection's own
// events and the handler table.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/socket_client_fixture.h"

namespace Kavra::Net::Testing {
namespace {

JsonValue J(const char* text) { return JsonValue::Parse(text); }

TEST(KSocketConfigTest, Defaults) {
  KSocketConfig c = KSocketConfig::Default();
  EXPECT_FALSE(c.debug);
  EXPECT_FALSE(c.autoConnect);
  EXPECT_EQ(c.reconnectDelay, 5);
  EXPECT_EQ(c.ackExpirationTime, 30.0f);
  EXPECT_EQ(c.pingInterval, 25.0f);
  EXPECT_EQ(c.pingTimeout, 60.0f);
  EXPECT_EQ(c.eventOpenName, "open");
  EXPECT_EQ(c.eventConnectName, "connect");
  EXPECT_EQ(c.eventDisconnectName, "disconnect");
  EXPECT_EQ(c.eventErrorName, "error");
  EXPECT_EQ(c.eventCloseName, "close");
}

// The rows share one client and depend on their order: each form with an ack action takes the next
// id, starting at 1. The ids on the wire are therefore 1, 2, 3 and 4, and a row with an ack added
// or moved changes the texts of those after it.
TEST_F(SocketClientTest, EveryEmitFormOnTheWire) {
  ConnectWith();
  AckAction ack = [](const std::optional<JsonValue>&) {};
  struct Case {
    const char* form;
    std::function<void()> emit;
    const char* wire;
  };
  const std::vector<Case> cases = {
      {"(ev)", [&] { socket->Emit("ready"); }, R"(42["ready"])"},
      {"(ev, action)", [&] { socket->Emit("ask", ack); }, R"(421["ask"])"},
      {"(ev, str)", [&] { socket->Emit("say", std::string("hi")); }, R"(42["say","hi"])"},
      {"(ev, json)", [&] { socket->Emit("move", J(R"({"x":1})")); }, R"(42["move",{"x":1}])"},
      {"(ev, json, action)", [&] { socket->Emit("move", J(R"({"x":2})"), ack); }, R"(422["move",{"x":2}])"},
      {"async (ev, action, done)", [&] { socket->EmitAsync("ask", ack, [](bool) {}); }, R"(423["ask"])"},
      {"async (ev, str, done)", [&] { socket->EmitAsync("say", std::string("yo"), [](bool) {}); }, R"(42["say","yo"])"},
      {"awaitable (ev, json)", [&] { socket->EmitAsync("move", J("[1,2]")); }, R"(42["move",[1,2]])"},
      {"awaitable (ev, json, action)", [&] { socket->EmitAsync("move", J("{}"), ack); }, R"(424["move",{}])"},
      // Names and strings are escaped; texts that need none stay byte for byte as they were.
      {"escaped", [&] { socket->Emit("say \"x\"", std::string("a\\b\n\"],[\"injected")); },
       R"(42["say \"x\"","a\\b\n\"],[\"injected"])"},
      {"unicode kept", [&] { socket->Emit("说", std::string("é/ü")); }, R"(42["说","é/ü"])"},
  };
  for (const auto& c : cases) {
    // Clearing first lets the comparison below prove that each form sends exactly one message.
    script->ClearSent();
    c.emit();
    EXPECT_EQ(script->Sent(), std::vector<std::string>{c.wire}) << c.form;
  }
  // Eleven messages went out, but the seven without an ack action did not use up an id.
  EXPECT_EQ(socket->packetId(), 4);
}

TEST_F(SocketClientTest, AnAckRunsOnTheMainThreadInTheNextStep) {
  ConnectWith();
  std::vector<std::string> payloads;
  std::vector<bool> onMain;
  auto main = std::this_thread::get_id();
  socket->Emit("ask", [&](const std::optional<JsonValue>& json) {
    payloads.push_back(json ? json->ToString() : "none");
    onMain.push_back(std::this_thread::get_id() == main);
  });
  // In 431 the 4 is a message, the 3 an ACK and the 1 the id of the first ask. Receive joins its
  // thread before it returns, so the check that nothing has run yet cannot race with the delivery.
  Ws().Receive(R"(431[{"ok":true}])");
  EXPECT_TRUE(payloads.empty()) << "not on the receiving thread";
  Step();
  EXPECT_EQ(payloads, std::vector<std::string>{R"([{"ok":true}])"});
  EXPECT_EQ(onMain, std::vector<bool>{true});
  EXPECT_EQ(socket->PendingAcks(), 0u);

  // Id 9 was never given out. The client reports it as soon as it is received, before any frame
  // runs.
  Ws().Receive(R"(439["late"])");
  EXPECT_TRUE(DebugSaid("[SocketIO] Ack received for invalid Action: 9"));
  Step();
  EXPECT_EQ(payloads.size(), 1u) << "an unknown id is not queued";
}

TEST_F(SocketClientTest, AnAckAnsweredDuringTheSendIsNotLost) {
  ConnectWith();
  // The reply runs inside the blocking send and waits for the receiving thread, so the ack arrives
  // before Emit returns. The action must be registered before the text is sent, and a lock held
  // over the send that receiving an ack also needs would hang here.
  script->reply = [](FakeWebSocket& ws, const std::string& text) {
    // Comparing rfind at position 0 is a prefix test: only the event with id 1 is answered.
    if (text.rfind("421", 0) == 0) ws.Receive(R"(431["fast"])");
  };
  int calls = 0;
  socket->Emit("ask", [&](const std::optional<JsonValue>&) { ++calls; });
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(DebugSaid("[SocketIO] Ack received for invalid Action: 1"));
}

TEST_F(SocketClientTest, AFailingSendTakesItsAckBack) {
  ConnectWith();
  // Refusing comes before the drop, so that no reconnect can succeed and let the emit through.
  script->refuse = true;
  Ws().Drop();
  EXPECT_THROW(socket->Emit("ask", [](const std::optional<JsonValue>&) {}), Engine::Exception);
  EXPECT_EQ(socket->PendingAcks(), 0u);
}

TEST_F(SocketClientTest, OverdueAcksExpireOnePerFrame) {
  KSocketConfig config;
  config.ackExpirationTime = 1;
  ConnectWith(config);
  int calls = 0;
  for (int i = 0; i < 3; ++i) socket->Emit("ask", [&](const std::optional<JsonValue>&) { ++calls; });
  // The manual clock has not moved since the emits, so this frame must leave all three acks alone.
  Step();
  EXPECT_EQ(socket->PendingAcks(), 3u) << "not overdue yet";
  // At 1.5 s all three acks are past their 1 s limit together, but each frame removes only one: 3,
  // then 2, 1 and 0 pending.
  time->Advance(1.5);
  Step();
  Step();
  EXPECT_EQ(socket->PendingAcks(), 1u);
  Step();
  EXPECT_EQ(socket->PendingAcks(), 0u);
  EXPECT_EQ(calls, 0) << "an expired ack's action is never called";
}

TEST_F(SocketClientTest, ReceivedEventsAndTheConnectionsOwnEventsRunInTheStep) {
  auto open = Record("open");
  auto chat = Record("chat");
  auto error = Record("error");
  auto close = Record("close");
  // ConnectWith is not used because it steps a frame, and the checks below need the moment before
  // the main thread has run.
  socket->Init("ws://test/");
  socket->Connect();
  time->Settle();
  EXPECT_TRUE(open->data.empty()) << "open waits for the main thread";
  Ws().Receive(R"(42["chat",{"text":"hi"}])");
  Ws().Receive(R"(42["chat","plain"])");
  Ws().Receive(R"(42["chat",3])");  // a parse failure leaves the callback and is logged
  EXPECT_TRUE(chat->data.empty());
  Step();
  EXPECT_EQ(open->data.size(), 1u);
  EXPECT_EQ(chat->data, (std::vector<std::string>{R"({"text":"hi"})", R"("plain")"}));
  EXPECT_EQ(chat->onMainThread, (std::vector<bool>{true, true}));
  EXPECT_TRUE(Logged("Invalid argument type. NUMBER received"));

  script->refuse = true;
  Ws().Drop();
  // A small advance releases the parked socket loop so that it tries to connect, and the refusal
  // becomes an error event.
  time->Advance(0.01);
  Step();
  EXPECT_EQ(close->data.size(), 1u);
  // The number of errors is left open, as the loop may try more than once. The assertion protects
  // the two reads of index 0 below.
  ASSERT_FALSE(error->data.empty());
  EXPECT_EQ(error->data[0], R"("connection refused")");
  EXPECT_EQ(open->onMainThread, std::vector<bool>{true});
  EXPECT_EQ(close->onMainThread, std::vector<bool>{true});
  EXPECT_EQ(error->onMainThread[0], true);
}

TEST_F(SocketClientTest, HandlersRunInOrderAndAThrowingOneDoesNotStopTheRest) {
  ConnectWith();
  std::vector<int> order;
  socket->On("ev", MakeEventHandler([&](const SocketIOEvent&) { order.push_back(1); }));
  socket->On("ev", MakeEventHandler(
                       [&](const SocketIOEvent&) { throw Engine::Exception::InvalidOperation("handler broke"); }));
  socket->On("ev", MakeEventHandler([&](const SocketIOEvent&) { order.push_back(3); }));
  // This ask gets id 1 and the next one id 2, so 431[] below reaches the throwing action before
  // 432[] reaches the counting one.
  socket->Emit("ask", [](const std::optional<JsonValue>&) { throw Engine::Exception::InvalidOperation("ack broke"); });
  int acks = 0;
  socket->Emit("ask", [&](const std::optional<JsonValue>&) { ++acks; });
  Ws().Receive(R"(42["ev"])");
  Ws().Receive("431[]");
  Ws().Receive("432[]");
  Step();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_EQ(acks, 1) << "a throwing ack does not lose the next";
  // The lock must not be taken before the Step: debugMethod locks the same mutex on this thread to
  // record the two failures, and a std::mutex cannot be locked twice by one thread.
  std::lock_guard lock(debugMutex);
  EXPECT_NE(std::find_if(debug.begin(), debug.end(),
                         [](const std::string& s) { return s.find("handler broke") != std::string::npos; }),
            debug.end());
  EXPECT_NE(std::find_if(debug.begin(), debug.end(),
                         [](const std::string& s) { return s.find("ack broke") != std::string::npos; }),
            debug.end());
}

TEST_F(SocketClientTest, ConnectAndDisconnectAreRaisedOncePerFlip) {
  // Both recorders are registered before ConnectWith, because its frame already raises the first
  // connect.
  auto connect = Record("connect");
  auto disconnect = Record("disconnect");
  ConnectWith();
  Step();
  Step();
  EXPECT_EQ(connect->data.size(), 1u);
  script->refuse = true;
  Ws().Drop();
  // Three frames with the link down must raise a single disconnect; the event belongs to the
  // change and not to the state.
  Step();
  Step();
  Step();
  EXPECT_EQ(disconnect->data.size(), 1u);
  script->refuse = false;
  // One second of manual time is enough for the socket loop to try again and succeed; the frame
  // after it raises the second connect.
  time->Advance(1);
  Step();
  Step();
  EXPECT_EQ(connect->data.size(), 2u);
  EXPECT_EQ(disconnect->data.size(), 1u);
}

TEST_F(SocketClientTest, AServerPingIsAnsweredAtOnceAndAPongEndsTheWait) {
  KSocketConfig config;
  config.pingInterval = 5;
  config.pingTimeout = 2;
  ConnectWith(config);
  script->ClearSent();
  // No frame runs between the ping and the check, so the pong has to be sent from the receiving
  // side and not from the per-frame step.
  Ws().Receive("2");
  EXPECT_EQ(script->Sent(), std::vector<std::string>{"3"});

  script->ClearSent();
  time->Advance(0.01);
  EXPECT_EQ(script->Sent(), std::vector<std::string>{"2"}) << "the ping loop pings once the main thread saw the link";
  Ws().Receive("3");
  // The ping went out by 0.01 s. At 3.01 s the 2 s pong wait would have closed the link without
  // the answer, and at 5.51 s, after the next advance, the 5 s interval has passed and a second
  // ping is due.
  time->Advance(3);
  EXPECT_TRUE(Ws().IsConnected()) << "a pong in time keeps the connection";
  EXPECT_EQ(script->Connects(), 1);
  time->Advance(2.5);
  EXPECT_EQ(script->Sent(), (std::vector<std::string>{"2", "2"})) << "the next ping after the interval";
}

TEST_F(SocketClientTest, NoPongClosesAndTheSocketLoopReconnects) {
  KSocketConfig config;
  config.pingInterval = 5;
  config.pingTimeout = 2;
  auto disconnect = Record("disconnect");
  auto connect = Record("connect");
  ConnectWith(config);
  time->Advance(0.01);  // ping sent, never answered
  // Refusing before the advance keeps the link down once the pong wait ends; otherwise the socket
  // loop could reconnect within the same advance and hide the close.
  script->refuse = true;
  time->Advance(2.1);
  EXPECT_FALSE(Ws().IsConnected()) << "closed once the pong wait ran out";
  Step();
  EXPECT_EQ(disconnect->data.size(), 1u);

  // Refused connects back off: about a dozen attempts in ten seconds, not one per reconnectDelay.
  int before = script->Connects();
  time->Advance(10);
  int attempts = script->Connects() - before;
  EXPECT_GE(attempts, 5);
  EXPECT_LE(attempts, 16);

  script->refuse = false;
  // The advance has to outlast the back-off wait that the refused attempts left behind. The new
  // connection is raised only by the frame after it.
  time->Advance(6);
  Step();
  EXPECT_TRUE(Ws().IsConnected());
  EXPECT_EQ(connect->data.size(), 2u);
}

TEST_F(SocketClientTest, OnMessageOverrideTakesEveryMessage) {
  std::vector<std::string> texts;
  std::mutex textsMutex;
  auto chat = Record("chat");
  socket->Init("ws://test/", std::nullopt, [&](const std::string& text) {
    // The override is called for messages that arrive on a connection thread, so the list it fills
    // is guarded.
    std::lock_guard lock(textsMutex);
    texts.push_back(text);
  });
  socket->Connect();
  time->Settle();
  script->ClearSent();
  Ws().Receive(R"(42["chat",{}])");
  Ws().Receive("2");
  Step();
  EXPECT_EQ(texts, (std::vector<std::string>{R"(42["chat",{}])", "2"}));
  EXPECT_TRUE(chat->data.empty()) << "no events from messages";
  EXPECT_TRUE(script->Sent().empty()) << "no built-in pong either";
}

TEST_F(SocketClientTest, AwaitableSendIsFalseWhenTheLinkDropsFirst) {
  ConnectWith();
  // Nothing in this test finishes the held send, so the false result has to come from the client
  // when it notices the drop, not from the transport's callback.
  script->holdAsync = true;
  SendTask task = socket->EmitAsync("ready", [](const std::optional<JsonValue>&) {});
  Step();
  EXPECT_FALSE(task.IsCompleted()) << "still sending";
  EXPECT_EQ(socket->PendingAcks(), 1u);
  script->refuse = true;
  Ws().Drop();
  Step();
  // The result is read only after the task is known to be complete, hence an assertion that stops
  // the test.
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_FALSE(task.GetResult());
  EXPECT_EQ(socket->PendingAcks(), 0u) << "the failed send's ack is taken back";
}

TEST_F(SocketClientTest, SendCompletionsArriveOnTheMainThread) {
  ConnectWith();
  script->holdAsync = true;
  std::vector<bool> results;
  std::vector<bool> onMain;
  auto main = std::this_thread::get_id();
  socket->EmitAsync("a", [&](bool ok) {
    results.push_back(ok);
    onMain.push_back(std::this_thread::get_id() == main);
  });
  SendTask task = socket->EmitAsync("b");
  // The held callbacks run on another thread that is joined here, so the transport has already
  // reported success when the next check finds no result. The client keeps the completion until
  // the frame.
  script->FinishAsyncSends(true);
  EXPECT_TRUE(results.empty());
  Step();
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(onMain, std::vector<bool>{true});
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_TRUE(task.GetResult());
}

TEST_F(SocketClientTest, CloseSendsDisconnectThenCloseAndEndsTheLoops) {
  ConnectWith();
  script->ClearSent();
  socket->Close();
  EXPECT_FALSE(socket->IsConnected());
  // The first text is the message digit 4 with DISCONNECT 1, the second the engine's own CLOSE
  // digit. Both must go out while the transport is still open, which is why closing it is left to
  // the socket loop.
  EXPECT_EQ(script->Sent(), (std::vector<std::string>{"41", "1"}));
  time->Settle();
  EXPECT_FALSE(Ws().IsConnected()) << "the socket loop closed the connection";
  int connects = script->Connects();
  // Ten seconds would give a loop that still wanted the connection ample time for another attempt.
  time->Advance(10);
  EXPECT_EQ(script->Connects(), connects) << "no reconnect once the connection is no longer wanted";

  socket->Connect();
  time->Settle();
  EXPECT_EQ(script->made, 2) << "connecting again makes a new connection";
  socket->Close();
  script->refuse = true;
  // The fake calls its close handler only on the change from open to closed, so a drop after the
  // loop has closed the link does nothing more.
  Ws().Drop();
  EXPECT_NO_THROW(socket->Close()) << "closing a link that is down";
}

TEST_F(SocketClientTest, ASecondConnectWhileWantedStartsNothing) {
  ConnectWith();
  socket->Connect();
  time->Settle();
  EXPECT_EQ(script->made, 1);
  EXPECT_EQ(script->Connects(), 1);
}

TEST_F(SocketClientTest, OffReportsWhatItCannotRemove) {
  socket->Init("ws://test/");
  // The two handlers have equal bodies but are separate objects: Off goes by the handler itself,
  // so it cannot remove kept when given never.
  auto kept = MakeEventHandler([](const SocketIOEvent&) {});
  auto never = MakeEventHandler([](const SocketIOEvent&) {});
  socket->Off("nope", kept);
  EXPECT_TRUE(DebugSaid("[SocketIO] No callbacks registered for event: nope"));
  socket->On("ev", kept);
  socket->Off("ev", never);
  EXPECT_TRUE(DebugSaid("[SocketIO] Couldn't remove callback action for event: ev"));
  int raised = 0;
  socket->On("ev", MakeEventHandler([&](const SocketIOEvent&) { ++raised; }));
  socket->EmitEvent("ev");
  EXPECT_EQ(raised, 1) << "the failed Off changed nothing";
  socket->Off("ev", kept);
  // The same line was already recorded by the failed Off above, and without clearing it the check
  // below would pass on the old entry. The counting handler is still registered, so the event is
  // known and this is not the "No callbacks registered" case.
  debug.clear();
  socket->Off("ev", kept);
  EXPECT_TRUE(DebugSaid("[SocketIO] Couldn't remove callback action for event: ev"));
}

TEST_F(SocketClientTest, OpenPacketGivesTheSid) {
  KSocketConfig config;
  ConnectWith(config);
  Ws().Receive(R"(0{"sid":"abc123","upgrades":[],"pingInterval":25000,"pingTimeout":5000})");
  EXPECT_EQ(socket->sid(), "abc123");
  EXPECT_TRUE(DebugSaid("[SocketIO] Socket.IO sid: abc123"));
  Ws().Receive("0{}");
  EXPECT_EQ(socket->sid(), "") << "an open packet without sid";
  // An exception that left the message handler would end the whole process, since Receive runs it
  // on a plain std::thread.
  Ws().Receive("x");
  EXPECT_TRUE(Logged("Packet decoding failed: x")) << "a bad message is logged, not thrown through the connection";
}

TEST_F(SocketClientTest, BeforeConnectTheStepAndHeadersAreSafe) {
  auto connect = Record("connect");
  socket->Init("ws://test/");
  // The header is set before there is a connection, so the client has to keep it for the socket
  // made by Connect and pass it on exactly once.
  socket->SetHeader("Authorization", "Bearer t");
  Step();
  EXPECT_TRUE(connect->data.empty());
  EXPECT_THROW(socket->Emit("x"), Engine::Exception);
  socket->Connect();
  time->Settle();
  // The headers are read directly, without a locking getter such as Sent, so the test takes the
  // script's mutex itself.
  std::lock_guard lock(script->mutex);
  EXPECT_EQ(script->headers, (std::vector<std::pair<std::string, std::string>>{{"Authorization", "Bearer t"}}));
}

TEST_F(SocketClientTest, AcksFromTheReceivingThreadRaceEmitsSafely) {
  ConnectWith();
  constexpr int count = 200;
  std::atomic<bool> done{false};
  // The server answers every ack id it has seen sent, from its own thread, while the main thread emits.
  std::thread server([&] {
    // Sent returns a copy, so the thread walks it without holding the script's lock; seen
    // remembers where to go on, and no message is answered twice.
    std::size_t seen = 0;
    while (!done) {
      auto sent = script->Sent();
      for (; seen < sent.size(); ++seen) {
        const std::string& s = sent[seen];
        if (s.rfind("42", 0) != 0) continue;
        // The id is the text between the two type digits and the payload: in 4217["ask"] the
        // bracket is at index 4, so two characters from index 2 give 17 and the answer is 4317[].
        std::string id = s.substr(2, s.find('[') - 2);
        Ws().Receive("43" + id + "[]");
      }
      std::this_thread::yield();
    }
  });
  // A plain int is enough because the actions run in Step on the main thread; done is atomic
  // because both threads use it.
  int acks = 0;
  for (int i = 0; i < count; ++i) {
    socket->Emit("ask", [&](const std::optional<JsonValue>&) { ++acks; });
    // Stepping on every tenth emit mixes the delivery of acks with new registrations while the
    // server thread is answering.
    if (i % 10 == 0) Step();
  }
  // Bounded in real time: the server thread may be slow under a sanitizer.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (acks < count && std::chrono::steady_clock::now() < deadline) {
    Step();
    std::this_thread::yield();
  }
  // The server thread uses locals of this test by reference, so it has to be stopped and joined
  // before they go away. Destroying a std::thread that is still joinable would also end the
  // process.
  done = true;
  server.join();
  EXPECT_EQ(acks, count) << "acks answered from the receiving thread were lost";
}

}  // namespace
}  // namespace Kavra::Net::Testing
