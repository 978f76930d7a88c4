#pragma once
// SocketIOComponent: a Socket.IO client over one WebSocket connection, as an engine component.
//
// Threads. The main thread calls Init, Connect, Close, On, Off, the Emit forms and runs the per-frame step
// (OnUpdate). Two background loops per connection keep it up (the socket loop reconnects, the ping loop
// probes) and the connection's own threads receive. Everything a handler or an acknowledgement sees is
// raised on the main thread in the per-frame step: received events, acknowledgements, and the "open",
// "close" and "error" events of the connection; "connect" and "disconnect" once per change of the
// connection's state. The four state flags are atomics and the queues and the acknowledgement list are
// locked; the handler map is main-thread only.
//
// A connection is wanted from Connect to Close (or quitting). Connect while wanted starts nothing new.
// After a failed connect the socket loop pauses reconnectDelay, doubling per failure up to 5 s. Every
// exception that reaches a loop or a connection callback is caught and logged.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/net/ack.h"
#include "core/net/decoder.h"
#include "core/net/encoder.h"
#include "core/net/loop_time.h"
#include "core/net/parser.h"
#include "core/net/send_task.h"
#include "core/net/socket_config.h"
#include "engine/component.h"
#include "net/web_socket.h"

namespace Kavra::Net {

// A callback registered for an event; Off finds it again by Equals (identity unless overridden).
class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual void Invoke(const SocketIOEvent& event) = 0;
  virtual bool Equals(const EventHandler& other) const { return this == &other; }
};
using EventHandlerPtr = std::shared_ptr<EventHandler>;
EventHandlerPtr MakeEventHandler(std::function<void(const SocketIOEvent&)> callback);

class SocketIOComponent : public Engine::Component {
 public:
  // The longest pause between connect attempts.
  static constexpr int MaxReconnectDelayMs = 5000;

  SocketIOComponent();
  ~SocketIOComponent() override;
  static constexpr std::string_view kTypeName = "Kavra.Net.SocketIOComponent";
  std::string_view TypeName() const override { return kTypeName; }

  // Where connections come from and the loops' time; the defaults are the WebSocket transport of the
  // platform and SteadyLoopTime. Before Connect.
  void SetTransport(Engine::Net::WebSocketFactory factory, std::shared_ptr<LoopTime> time);

  void Init(std::string url, std::optional<KSocketConfig> config = std::nullopt,
            std::function<void(const std::string& text)> onMessage = nullptr);
  void Connect();
  void Close();
  // Request headers of the opening handshake, for this and every later connection.
  void SetHeader(std::string header, std::string value);

  void On(const std::string& ev, EventHandlerPtr callback);
  void Off(const std::string& ev, const EventHandlerPtr& callback);

  void Emit(const std::string& ev);
  void Emit(const std::string& ev, AckAction action);
  void Emit(const std::string& ev, const std::string& str);
  void Emit(const std::string& ev, const JsonValue& data);
  void Emit(const std::string& ev, const JsonValue& data, AckAction action);

  using Completion = std::function<void(bool success)>;
  void EmitAsync(const std::string& ev, Completion onComplete);
  void EmitAsync(const std::string& ev, AckAction action, Completion onComplete);
  void EmitAsync(const std::string& ev, const std::string& str, Completion onComplete);
  void EmitAsync(const std::string& ev, const JsonValue& data, Completion onComplete);
  void EmitAsync(const std::string& ev, const JsonValue& data, AckAction action, Completion onComplete);
  SendTask EmitAsync(const std::string& ev);
  SendTask EmitAsync(const std::string& ev, AckAction action);
  SendTask EmitAsync(const std::string& ev, const std::string& str);
  SendTask EmitAsync(const std::string& ev, const JsonValue& data);
  SendTask EmitAsync(const std::string& ev, const JsonValue& data, AckAction action);

  void EmitClose();
  void EmitPacket(const Packet& packet);
  void EmitPacketAsync(const Packet& packet, Completion onComplete);
  SendTask EmitPacketAsync(const Packet& packet);
  void EmitMessage(int32_t id, const std::string& raw);
  void EmitMessageAsync(int32_t id, const std::string& raw, Completion onComplete);
  SendTask EmitMessageAsync(int32_t id, const std::string& raw);

  // Calls the handlers of the event's name in registration order, each guarded.
  void EmitEvent(const SocketIOEvent& event);
  void EmitEvent(const std::string& name);

  // The built-in handling of one received text (what OnMessage is unless Init was given onMessage).
  void HandleMessage(const std::string& text);

  // The per-frame step; public so that a host may drive it.
  void Step();

  const std::string& url() const { return url_; }
  const KSocketConfig& config() const { return config_; }
  std::string sid() const;
  void SetSid(std::string sid);
  bool IsConnected() const { return connected_.load(); }
  // The current connection; null before Connect.
  std::shared_ptr<Engine::Net::WebSocket> socket() const;
  std::size_t PendingAcks() const;
  int32_t packetId() const { return packetId_.load(); }

  // Debug output; set by Init unless set before (Log.Print when config.debug). Before Connect only.
  std::function<void(const std::string& text)> debugMethod;
  // The handler of the connection's messages.
  std::function<void(const std::string& text)> OnMessage;

 protected:
  void OnUpdate() override { Step(); }
  void OnApplicationQuit() override { Close(); }
  void OnDestroyed() override;

 private:
  struct Relay;
  struct Session;
  // An asynchronous send waiting for its result on the main thread.
  struct PendingSend {
    std::shared_ptr<std::atomic<int>> outcome;  // -1 running, 0 failed, 1 written
    Completion callback;
    std::shared_ptr<SendTask::State> task;
    int32_t ackId = -1;
  };

  void Shutdown();
  void EndSession();
  void Debug(const std::string& text) const;
  void Queue(SocketIOEvent event);
  std::string EventArray(const std::string& ev, const std::string* str, const JsonValue* data) const;
  Packet EventPacket(int32_t id, const std::string& raw) const;
  int32_t RegisterAck(AckAction action);
  void DropAck(int32_t id);
  bool TryEmitPacket(const Packet& packet);
  std::shared_ptr<std::atomic<int>> StartSend(const Packet& packet);
  void SendNow(Engine::Net::WebSocket& ws, const Packet& packet);
  void SendEvent(const std::string& ev, const std::string* str, const JsonValue* data, AckAction action);
  void PendingEvent(const std::string& ev, const std::string* str, const JsonValue* data, AckAction action,
                    Completion onComplete, std::shared_ptr<SendTask::State> task);
  SendTask PendingEventTask(const std::string& ev, const std::string* str, const JsonValue* data, AckAction action);
  void SocketLoop(Session& session);
  void PingLoop(Session& session);

  std::string url_;
  KSocketConfig config_;
  Encoder encoder_;
  Decoder decoder_;
  Parser parser_;
  Engine::Net::WebSocketFactory factory_;
  std::shared_ptr<LoopTime> time_;
  std::vector<std::pair<std::string, std::string>> headers_;

  mutable std::mutex sidLock_;
  std::string sid_;

  std::atomic<bool> connected_{false};
  std::atomic<bool> thPinging_{false};
  std::atomic<bool> thPong_{false};
  std::atomic<bool> wsConnected_{false};
  std::atomic<int32_t> packetId_{0};

  std::map<std::string, std::vector<EventHandlerPtr>, std::less<>> handlers_;

  mutable std::mutex ackListLock_;
  std::deque<Ack> ackList_;

  std::mutex eventQueueLock_;
  std::deque<SocketIOEvent> eventQueue_;
  std::mutex ackQueueLock_;
  std::deque<Packet> ackQueue_;

  std::vector<PendingSend> pendingSends_;

  mutable std::mutex sessionLock_;
  std::shared_ptr<Session> session_;
  std::shared_ptr<Relay> relay_;
};

}  // namespace Kavra::Net
