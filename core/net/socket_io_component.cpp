/*
 * Runs the event socket: two background loops keep the connection up and ping it, while a
 * per-frame step raises events on the game's side. Transport callbacks come in through a relay,
 * are decoded and put in locked queues, and Step empties those queues, calls handlers and
 * acknowledgement actions, and finishes awaitable sends. Outgoing events are built as a JSON
 * array, wrapped in a packet, encoded and given to the current session's socket. Init comes before
 * Connect, and a session's loops are joined before the next session starts or the component goes
 * away.
 */
#include "core/net/socket_io_component.h"

#include <algorithm>
#include <cmath>

#include "core/guarded_work.h"
#include "core/log.h"
#include "core/net/socket_io_exception.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "net/web_socket_transport.h"

namespace Kavra::Net {

using Kavra::Core::LogWorkFailure;
using Kavra::Core::RunGuarded;

namespace {

// Adapts a plain function to the handler interface; an empty function is accepted and does
// nothing.
class FunctionHandler final : public EventHandler {
 public:
  explicit FunctionHandler(std::function<void(const SocketIOEvent&)> callback) : callback_(std::move(callback)) {}
  void Invoke(const SocketIOEvent& event) override {
    if (callback_) callback_(event);
  }

 private:
  std::function<void(const SocketIOEvent&)> callback_;
};

// For use inside a catch block, as it describes the exception being handled.
std::string CurrentFailureText() { return Engine::Exception::FromCurrent().Describe(); }

}  // namespace

// Keep the returned pointer to unregister later: Off matches a handler by pointer first.
EventHandlerPtr MakeEventHandler(std::function<void(const SocketIOEvent&)> callback) {
  return std::make_shared<FunctionHandler>(std::move(callback));
}

// The connection's callbacks reach the component through this, so that none runs once it is gone.
struct SocketIOComponent::Relay {
  // Held for the whole callback, so clearing target under it also waits for a callback that is
  // still running.
  std::mutex mutex;
  SocketIOComponent* target = nullptr;

  // A callback that arrives after Shutdown finds target null and does nothing. Since the mutex is
  // held while f runs, f must not enter Run again on the same thread.
  template <typename F>
  void Run(F&& f) noexcept {
    RunGuarded([&] {
      std::lock_guard lock(mutex);
      if (target) f(*target);
    });
  }
};

// One wanted connection, from Connect to Close, with its two loops.
struct SocketIOComponent::Session {
  std::shared_ptr<Engine::Net::WebSocket> ws;
  // Set once and never cleared; a new Connect makes a new Session instead of reusing this one.
  std::atomic<bool> stop{false};
  std::thread socketThread;
  std::thread pingThread;
};

SocketIOComponent::SocketIOComponent() : relay_(std::make_shared<Relay>()) {
  relay_->target = this;
  SetPasses(Engine::FramePass::Update);
}

SocketIOComponent::~SocketIOComponent() { Shutdown(); }

void SocketIOComponent::OnDestroyed() { Shutdown(); }

// Detaches the callbacks first, then ends the loops. The relay's lock is released before the
// joins, so a callback raised meanwhile can take it, find no target and return. A second call,
// from the destructor after OnDestroyed, finds no session and does no harm.
void SocketIOComponent::Shutdown() {
  {
    std::lock_guard lock(relay_->mutex);
    relay_->target = nullptr;
  }
  connected_ = false;
  EndSession();
}

// Call this before Connect: the running loops read time_ without a lock. Whatever is left empty
// gets its default in Connect.
void SocketIOComponent::SetTransport(Engine::Net::WebSocketFactory factory, std::shared_ptr<LoopTime> time) {
  factory_ = std::move(factory);
  time_ = std::move(time);
}

void SocketIOComponent::Init(std::string url, std::optional<KSocketConfig> config,
                             std::function<void(const std::string&)> onMessage) {
  config_ = config ? std::move(*config) : KSocketConfig::Default();
  // A caller's onMessage takes the place of HandleMessage, so incoming text then reaches it raw,
  // without being decoded here.
  if (onMessage) {
    OnMessage = [onMessage = std::move(onMessage)](const std::string& text) { onMessage(text); };
  } else {
    OnMessage = [this](const std::string& text) { HandleMessage(text); };
  }
  url_ = std::move(url);
  SetSid({});
  packetId_ = 0;
  connected_ = false;
  // A debugMethod set before Init is kept. The default one copies the debug flag, so it does not
  // read config_ on other threads.
  if (!debugMethod) {
    debugMethod = [debug = config_.debug](const std::string& text) {
      if (debug) Kavra::Core::Log::Print(text);
    };
  }
  if (config_.autoConnect) Connect();
}

void SocketIOComponent::Connect() {
  // connected_ means that a connection is wanted, not that the socket is open; wsConnected_ holds
  // the state that Step last saw.
  if (connected_) return;
  // After Close the old session is still held and its loops may be finishing, so they are joined
  // before new ones start.
  EndSession();
  if (!factory_) factory_ = Engine::Net::MakeWebSocket;
  if (!time_) time_ = std::make_shared<SteadyLoopTime>();

  auto session = std::make_shared<Session>();
  session->ws = std::shared_ptr<Engine::Net::WebSocket>(factory_(url_));
  // Each session has a new socket, so the remembered headers are applied again, in the order they
  // were set.
  for (const auto& [name, value] : headers_) session->ws->SetHeader(name, value);
  // The callbacks hold the relay, not the component, so they may outlive it.
  auto relay = relay_;
  session->ws->SetHandlers({
      .open = [relay] { relay->Run([](SocketIOComponent& c) { c.Queue(SocketIOEvent(c.config_.eventOpenName)); }); },
      .message =
          [relay](const std::string& text) {
            relay->Run([&](SocketIOComponent& c) {
              if (c.OnMessage) c.OnMessage(text);
            });
          },
      .error =
          [relay](const std::string& error) {
            relay->Run([&](SocketIOComponent& c) {
              // Errors reported while the application is not playing are dropped.
              if (Engine::Application::IsPlaying())
                c.Queue(SocketIOEvent(c.config_.eventErrorName, JsonValue::FromString(error)));
            });
          },
      .close = [relay] { relay->Run([](SocketIOComponent& c) { c.Queue(SocketIOEvent(c.config_.eventCloseName)); }); },
  });
  // Reset before the loops start, so PingLoop holds back until Step has seen the new socket open
  // and raised the connect event.
  wsConnected_ = false;
  connected_ = true;
  {
    std::lock_guard lock(sessionLock_);
    session_ = session;
  }
  // Announced on this thread before the loop's thread exists, as LoopTime requires; the matching
  // LoopEnded runs at the end of that thread.
  time_->LoopStarting();
  // The thread uses both this and the session. The session is kept alive by the captured pointer,
  // the component by EndSession joining the thread before destruction goes on.
  session->socketThread = std::thread([this, session] {
    SocketLoop(*session);
    time_->LoopEnded();
  });
  time_->LoopStarting();
  session->pingThread = std::thread([this, session] {
    PingLoop(*session);
    time_->LoopEnded();
  });
}

// Asks the session to end without waiting for it: the closing packets go out first, then the loops
// are told to stop, and SocketLoop closes the socket on its way out. The session stays in session_
// until Connect or Shutdown joins it.
void SocketIOComponent::Close() {
  try {
    EmitClose();
  } catch (...) {
    // EmitClose throws when there is no socket; that is only reported, so Close can be called
    // without a connection.
    Debug(CurrentFailureText());
  }
  connected_ = false;
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(sessionLock_);
    session = session_;
  }
  if (session) {
    session->stop = true;
    time_->Wake();
  }
}

// Must not run on one of the session's own loop threads, since a thread cannot join itself.
void SocketIOComponent::EndSession() {
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(sessionLock_);
    // Taken out under the lock, but joined without it: HandleMessage takes the same lock through
    // socket(), and holding it here could block a callback that a loop is waiting for.
    session.swap(session_);
  }
  if (!session) return;
  // The flag must be set before Wake, or a waiting loop would check it, find it false and sleep
  // on.
  session->stop = true;
  time_->Wake();
  if (session->socketThread.joinable()) session->socketThread.join();
  if (session->pingThread.joinable()) session->pingThread.join();
  RunGuarded([&] { session->ws->Close(); });
}

// Applies the header to the current socket, if there is one, and remembers it for the sockets of
// later sessions.
void SocketIOComponent::SetHeader(std::string header, std::string value) {
  if (auto ws = socket()) ws->SetHeader(header, value);
  headers_.emplace_back(std::move(header), std::move(value));
}

// Returns a copy under the lock, because HandleMessage may replace the sid on the transport's
// thread.
std::string SocketIOComponent::sid() const {
  std::lock_guard lock(sidLock_);
  return sid_;
}

void SocketIOComponent::SetSid(std::string sid) {
  std::lock_guard lock(sidLock_);
  sid_ = std::move(sid);
}

// The returned pointer keeps the socket alive for the caller even if the session is swapped out
// meanwhile. Null before the first Connect and after EndSession.
std::shared_ptr<Engine::Net::WebSocket> SocketIOComponent::socket() const {
  std::lock_guard lock(sessionLock_);
  return session_ ? session_->ws : nullptr;
}

std::size_t SocketIOComponent::PendingAcks() const {
  std::lock_guard lock(ackListLock_);
  return ackList_.size();
}

// Runs on the calling thread, so debugMethod can be called from a transport callback as well as
// from Step.
void SocketIOComponent::Debug(const std::string& text) const {
  if (debugMethod) RunGuarded([&] { debugMethod(text); });
}

// Only stores the event; its handlers run in the next Step, on that thread.
void SocketIOComponent::Queue(SocketIOEvent event) {
  std::lock_guard lock(eventQueueLock_);
  eventQueue_.push_back(std::move(event));
}

// ---- handlers ----

void SocketIOComponent::On(const std::string& ev, EventHandlerPtr callback) {
  // handlers_ has no lock, so On, Off and Step belong on one thread. Adding the same handler twice
  // makes it run twice.
  handlers_[ev].push_back(std::move(callback));
}

void SocketIOComponent::Off(const std::string& ev, const EventHandlerPtr& callback) {
  auto list = handlers_.find(ev);
  if (list == handlers_.end()) {
    Debug("[SocketIO] No callbacks registered for event: " + ev);
    return;
  }
  auto& callbacks = list->second;
  auto it = std::find_if(callbacks.begin(), callbacks.end(), [&](const EventHandlerPtr& h) {
    // Either the same pointer or a handler that calls itself equal will match, and only the first
    // match is removed.
    return h == callback || (h && callback && h->Equals(*callback));
  });
  if (it == callbacks.end()) {
    Debug("[SocketIO] Couldn't remove callback action for event: " + ev);
    return;
  }
  callbacks.erase(it);
  // Dropping the empty list makes a further Off for this event report that no callbacks are
  // registered. The reference callbacks is invalid after this.
  if (callbacks.empty()) handlers_.erase(list);
}

void SocketIOComponent::EmitEvent(const SocketIOEvent& event) {
  auto list = handlers_.find(event.name);
  if (list == handlers_.end()) return;
  // A handler may add or remove handlers: this raise goes to the ones registered when it began.
  auto callbacks = list->second;
  for (const auto& callback : callbacks) {
    // Caught for each handler, so one that throws does not keep the others from running.
    try {
      if (callback) callback->Invoke(event);
    } catch (...) {
      Debug(CurrentFailureText());
    }
  }
}

void SocketIOComponent::EmitEvent(const std::string& name) { EmitEvent(SocketIOEvent(name)); }

// ---- receiving ----

void SocketIOComponent::HandleMessage(const std::string& text) {
  Debug("[SocketIO] Raw message: " + text);
  Packet packet = decoder_.Decode(text);
  switch (packet.enginePacketType) {
    case EnginePacketType::OPEN: {
      std::optional<JsonValue> sid = packet.json ? packet.json->Get("sid") : std::nullopt;
      // An OPEN packet without a "sid" clears the sid left from an earlier connection.
      SetSid(sid ? sid->StringContent() : std::string());
      Debug("[SocketIO] Socket.IO sid: " + this->sid());
      Queue(SocketIOEvent(config_.eventOpenName));
      break;
    }
    case EnginePacketType::CLOSE: Queue(SocketIOEvent(config_.eventCloseName)); break;
    case EnginePacketType::PING:
      if (auto ws = socket()) SendNow(*ws, Packet(EnginePacketType::PONG));
      break;
    case EnginePacketType::PONG:
      // thPong_ is set first: PingLoop stops waiting when thPinging_ clears and then reads
      // thPong_, so the other order could make it close a live connection.
      thPong_ = true;
      thPinging_ = false;
      break;
    case EnginePacketType::MESSAGE:
      // Messages without a payload, such as a bare "40", have nothing to raise.
      if (!packet.json) break;
      if (packet.socketPacketType == SocketPacketType::ACK) {
        bool waiting;
        {
          std::lock_guard lock(ackListLock_);
          waiting =
              std::any_of(ackList_.begin(), ackList_.end(), [&](const Ack& a) { return a.packetId == packet.id; });
        }
        // An answer nobody waits for, such as one whose entry has expired, is reported and dropped
        // here. The list's lock is already released, so the two ack locks are never held together.
        if (!waiting) {
          Debug("[SocketIO] Ack received for invalid Action: " + std::to_string(packet.id));
          break;
        }
        std::lock_guard lock(ackQueueLock_);
        ackQueue_.push_back(std::move(packet));
      } else if (packet.socketPacketType == SocketPacketType::EVENT) {
        Queue(parser_.Parse(*packet.json));
      }
      break;
    default: break;
  }
}

// ---- the per-frame step ----

void SocketIOComponent::Step() {
  std::deque<SocketIOEvent> events;
  {
    std::lock_guard lock(eventQueueLock_);
    // Swapped out so that no lock is held while handlers run; events queued meanwhile wait for the
    // next Step.
    events.swap(eventQueue_);
  }
  for (const auto& event : events) EmitEvent(event);

  std::deque<Packet> acks;
  {
    std::lock_guard lock(ackQueueLock_);
    acks.swap(ackQueue_);
  }
  for (const auto& packet : acks) {
    std::optional<Ack> ack;
    {
      std::lock_guard lock(ackListLock_);
      auto it = std::find_if(ackList_.begin(), ackList_.end(), [&](const Ack& a) { return a.packetId == packet.id; });
      // The entry may have gone since the answer was queued, for example when the same id was
      // answered twice in one frame.
      if (it == ackList_.end()) continue;
      // Moved out and erased before the call, so the action runs once at most and may itself
      // register an acknowledgement, which takes this lock.
      ack = std::move(*it);
      ackList_.erase(it);
    }
    try {
      ack->Invoke(packet.json);
    } catch (...) {
      Debug(CurrentFailureText());
    }
  }

  auto ws = socket();
  bool state = ws && ws->IsConnected();
  // The connect and disconnect events come from comparing two frames, so a drop and reconnect
  // between them raises neither.
  if (wsConnected_ != state) {
    wsConnected_ = state;
    EmitEvent(state ? config_.eventConnectName : config_.eventDisconnectName);
  }

  if (time_) {
    std::lock_guard lock(ackListLock_);
    // Entries are appended as they are made, so the front is the oldest. With the default 30
    // seconds, one created at 100.0 is dropped, uncalled, by the first Step at 130.0 or later that
    // finds it in front; each Step drops one at most.
    if (!ackList_.empty() && time_->Now() - ackList_.front().created >= config_.ackExpirationTime) ackList_.pop_front();
  }

  // Awaitable and completion-callback sends: taken out first, since a continuation may send again.
  std::vector<PendingSend> pending;
  pending.swap(pendingSends_);
  for (auto& send : pending) {
    // -1 means still sending, 0 failed and 1 sent.
    int outcome = send.outcome->load();
    // An unfinished send is kept for the next frame, unless it has a task and the connection is
    // down: that task completes with false now, so its awaiter does not hang. A send with only a
    // callback goes on waiting for the transport's answer.
    if (outcome < 0 && !(send.task && !wsConnected_)) {
      pendingSends_.push_back(std::move(send));
      continue;
    }
    bool sent = outcome == 1;
    // No answer can be expected for a message that was not sent, so its action is removed before
    // the sender hears of the failure.
    if (!sent && send.ackId >= 0) DropAck(send.ackId);
    if (send.callback) {
      try {
        send.callback(sent);
      } catch (...) {
        Debug(CurrentFailureText());
      }
    }
    if (send.task) send.task->Complete(sent);
  }
}

// ---- sending ----

std::string SocketIOComponent::EventArray(const std::string& ev, const std::string* str, const JsonValue* data) const {
  std::string raw = "[";
  Engine::Net::AppendJsonString(raw, ev);
  if (str) {
    raw += ',';
    Engine::Net::AppendJsonString(raw, *str);
  } else if (data) {
    raw += ',';
    raw += data->ToString();
  }
  raw += ']';
  return raw;
}

int32_t SocketIOComponent::RegisterAck(AckAction action) {
  // Init sets the counter to 0, so the first id is 1 and no id clashes with -1, which stands for
  // no acknowledgement.
  int32_t id = ++packetId_;
  std::lock_guard lock(ackListLock_);
  ackList_.emplace_back(id, std::move(action), time_ ? time_->Now() : 0.0);
  return id;
}

// Does nothing when the id is already gone, because it was answered or has expired.
void SocketIOComponent::DropAck(int32_t id) {
  std::lock_guard lock(ackListLock_);
  auto it = std::find_if(ackList_.begin(), ackList_.end(), [&](const Ack& a) { return a.packetId == id; });
  if (it != ackList_.end()) ackList_.erase(it);
}

// Parses the array back into a JsonValue. With id 1 and ["chat","hi"] the encoded text is
// 421["chat","hi"]; with -1 the id is left out.
Packet SocketIOComponent::EventPacket(int32_t id, const std::string& raw) const {
  return Packet(EnginePacketType::MESSAGE, SocketPacketType::EVENT, 0, "/", id, JsonValue::Parse(raw));
}

// Lets failures through to the caller, unlike TryEmitPacket, and writes no debug line of its own.
void SocketIOComponent::SendNow(Engine::Net::WebSocket& ws, const Packet& packet) { ws.Send(encoder_.Encode(packet)); }

// Returns false when the packet cannot be encoded. A missing socket throws InvalidOperation, which
// the catch below does not take, so the caller sees it.
bool SocketIOComponent::TryEmitPacket(const Packet& packet) {
  Debug("[SocketIO] " + packet.ToString());
  try {
    std::string text = encoder_.Encode(packet);
    auto ws = socket();
    if (!ws) throw Engine::Exception::InvalidOperation("The socket is not connected.");
    ws->Send(text);
    return true;
  } catch (const SocketIOException& e) {
    Debug(e.Message());
    return false;
  }
}

// Returns a shared outcome that Step polls. A missing socket counts as a failed send here instead
// of throwing.
std::shared_ptr<std::atomic<int>> SocketIOComponent::StartSend(const Packet& packet) {
  auto outcome = std::make_shared<std::atomic<int>>(-1);
  Debug("[SocketIO] " + packet.ToString());
  try {
    std::string text = encoder_.Encode(packet);
    auto ws = socket();
    if (!ws) {
      *outcome = 0;
      return outcome;
    }
    // The callback holds only the outcome, so it may run on another thread or after the component
    // is gone.
    ws->SendAsync(std::move(text), [outcome](bool success) { *outcome = success ? 1 : 0; });
  } catch (const SocketIOException& e) {
    Debug(e.Message());
    *outcome = 0;
  }
  return outcome;
}

void SocketIOComponent::EmitPacket(const Packet& packet) { TryEmitPacket(packet); }

void SocketIOComponent::EmitPacketAsync(const Packet& packet, Completion onComplete) {
  // An ackId of -1 tells Step there is no acknowledgement to remove if the send fails.
  // pendingSends_ has no lock, so these calls share Step's thread.
  pendingSends_.push_back({StartSend(packet), std::move(onComplete), nullptr, -1});
}

SendTask SocketIOComponent::EmitPacketAsync(const Packet& packet) {
  // The state is shared by the caller's SendTask and the pending entry, through which Step
  // completes it.
  auto task = std::make_shared<SendTask::State>();
  pendingSends_.push_back({StartSend(packet), nullptr, task, -1});
  return SendTask(task);
}

void SocketIOComponent::EmitMessage(int32_t id, const std::string& raw) { EmitPacket(EventPacket(id, raw)); }
void SocketIOComponent::EmitMessageAsync(int32_t id, const std::string& raw, Completion onComplete) {
  EmitPacketAsync(EventPacket(id, raw), std::move(onComplete));
}
SendTask SocketIOComponent::EmitMessageAsync(int32_t id, const std::string& raw) {
  return EmitPacketAsync(EventPacket(id, raw));
}

// Leaves the "/" namespace first, then closes the engine connection with the one-digit text "1".
void SocketIOComponent::EmitClose() {
  EmitPacket(Packet(EnginePacketType::MESSAGE, SocketPacketType::DISCONNECT, 0, "/", -1, JsonValue::Parse("")));
  EmitPacket(Packet(EnginePacketType::CLOSE));
}

// The acknowledgement is waiting before the packet leaves, so a fast answer finds it; a send that fails
// takes it out again.
void SocketIOComponent::SendEvent(const std::string& ev, const std::string* str, const JsonValue* data,
                                  AckAction action) {
  std::string raw = EventArray(ev, str, data);
  int32_t id = action ? RegisterAck(std::move(action)) : -1;
  bool sent = false;
  try {
    sent = TryEmitPacket(EventPacket(id, raw));
  } catch (...) {
    // A missing socket ends up here: the action is removed before the exception goes on to the
    // caller.
    if (id >= 0) DropAck(id);
    throw;
  }
  if (!sent && id >= 0) DropAck(id);
}

// The awaitable and callback counterpart of SendEvent. The id is stored with the pending send, so
// Step can remove the acknowledgement when the send turns out to have failed.
void SocketIOComponent::PendingEvent(const std::string& ev, const std::string* str, const JsonValue* data,
                                     AckAction action, Completion onComplete, std::shared_ptr<SendTask::State> task) {
  std::string raw = EventArray(ev, str, data);
  int32_t id = action ? RegisterAck(std::move(action)) : -1;
  std::shared_ptr<std::atomic<int>> outcome;
  try {
    outcome = StartSend(EventPacket(id, raw));
  } catch (...) {
    if (id >= 0) DropAck(id);
    throw;
  }
  pendingSends_.push_back({std::move(outcome), std::move(onComplete), std::move(task), id});
}

SendTask SocketIOComponent::PendingEventTask(const std::string& ev, const std::string* str, const JsonValue* data,
                                             AckAction action) {
  auto task = std::make_shared<SendTask::State>();
  PendingEvent(ev, str, data, std::move(action), nullptr, task);
  return SendTask(task);
}

// The Emit overloads only choose the argument and action; an empty action means that no id is
// sent.
void SocketIOComponent::Emit(const std::string& ev) { SendEvent(ev, nullptr, nullptr, nullptr); }
void SocketIOComponent::Emit(const std::string& ev, AckAction action) {
  SendEvent(ev, nullptr, nullptr, std::move(action));
}
void SocketIOComponent::Emit(const std::string& ev, const std::string& str) { SendEvent(ev, &str, nullptr, nullptr); }
void SocketIOComponent::Emit(const std::string& ev, const JsonValue& data) { SendEvent(ev, nullptr, &data, nullptr); }
void SocketIOComponent::Emit(const std::string& ev, const JsonValue& data, AckAction action) {
  SendEvent(ev, nullptr, &data, std::move(action));
}

// These overloads report through onComplete, called from Step; an empty one is skipped.
void SocketIOComponent::EmitAsync(const std::string& ev, Completion onComplete) {
  PendingEvent(ev, nullptr, nullptr, nullptr, std::move(onComplete), nullptr);
}
void SocketIOComponent::EmitAsync(const std::string& ev, AckAction action, Completion onComplete) {
  PendingEvent(ev, nullptr, nullptr, std::move(action), std::move(onComplete), nullptr);
}
void SocketIOComponent::EmitAsync(const std::string& ev, const std::string& str, Completion onComplete) {
  PendingEvent(ev, &str, nullptr, nullptr, std::move(onComplete), nullptr);
}
void SocketIOComponent::EmitAsync(const std::string& ev, const JsonValue& data, Completion onComplete) {
  PendingEvent(ev, nullptr, &data, nullptr, std::move(onComplete), nullptr);
}
void SocketIOComponent::EmitAsync(const std::string& ev, const JsonValue& data, AckAction action,
                                  Completion onComplete) {
  PendingEvent(ev, nullptr, &data, std::move(action), std::move(onComplete), nullptr);
}
// These overloads return a task instead, which Step completes.
SendTask SocketIOComponent::EmitAsync(const std::string& ev) { return PendingEventTask(ev, nullptr, nullptr, nullptr); }
SendTask SocketIOComponent::EmitAsync(const std::string& ev, AckAction action) {
  return PendingEventTask(ev, nullptr, nullptr, std::move(action));
}
SendTask SocketIOComponent::EmitAsync(const std::string& ev, const std::string& str) {
  return PendingEventTask(ev, &str, nullptr, nullptr);
}
SendTask SocketIOComponent::EmitAsync(const std::string& ev, const JsonValue& data) {
  return PendingEventTask(ev, nullptr, &data, nullptr);
}
SendTask SocketIOComponent::EmitAsync(const std::string& ev, const JsonValue& data, AckAction action) {
  return PendingEventTask(ev, nullptr, &data, std::move(action));
}

// ---- the loops ----

void SocketIOComponent::SocketLoop(Session& session) {
  const int delay = std::max(0, config_.reconnectDelay);
  // At least 1, since doubling 0 would never lengthen the pause. With the default delay of 5,
  // failed attempts are followed by pauses of 5, 10, 20 and 40 ms, up to MaxReconnectDelayMs.
  int backoff = std::max(1, delay);
  auto& ws = *session.ws;
  while (!session.stop) {
    bool open = false;
    try {
      open = ws.IsConnected();
      if (!open) {
        ws.Connect();
        open = ws.IsConnected();
      }
    } catch (...) {
      LogWorkFailure();
    }
    if (open) {
      // A working connection starts the pauses over, so the next drop is retried quickly.
      backoff = std::max(1, delay);
      time_->Wait(delay, session.stop);
    } else if (!session.stop) {
      time_->Wait(backoff, session.stop);
      backoff = std::min(backoff * 2, MaxReconnectDelayMs);
    }
  }
  // This is where the socket closes after Close, which itself only sets the stop flag.
  RunGuarded([&] { ws.Close(); });
}

// Sends a ping, waits for the pong and closes the socket if none came; SocketLoop then finds it
// down and connects again.
void SocketIOComponent::PingLoop(Session& session) {
  const int delay = std::max(0, config_.reconnectDelay);
  const double timeoutMs = std::floor(static_cast<double>(config_.pingTimeout) * 1000);
  // Config seconds become whole milliseconds: the default 25 gives 25000.
  const int intervalMs = static_cast<int>(std::floor(static_cast<double>(config_.pingInterval) * 1000));
  auto& ws = *session.ws;
  while (!session.stop) {
    if (!wsConnected_) {
      time_->Wait(delay, session.stop);
      continue;
    }
    // Both flags are set before the ping leaves, so a fast pong is not overwritten.
    thPinging_ = true;
    thPong_ = false;
    RunGuarded([&] { SendNow(ws, Packet(EnginePacketType::PING)); });
    double start = time_->Now();
    // Ends on stop, a lost connection, a pong or the timeout. The flags are looked at every 200
    // ms, so a pong may be noticed that much late.
    while (!session.stop && ws.IsConnected() && thPinging_ && (time_->Now() - start) * 1000 < timeoutMs) {
      time_->Wait(200, session.stop);
    }
    if (!thPong_ && !session.stop) RunGuarded([&] { ws.Close(); });
    // The interval counts from the end of the exchange: with a pong noticed after 1 second and the
    // default 25, pings are about 26 seconds apart.
    time_->Wait(intervalMs, session.stop);
  }
}

}  // namespace Kavra::Net
