#pragma once
// A WebSocket client connection: what the event socket needs of one, so that tests can script a fake.
//
// Events arrive on the connection's own threads: open after a connect succeeds, message for every text
// message, error for a failed connect, read or write, close once an open connection has ended (either side,
// or a failure). Handlers are set once, before the first Connect, and must not throw (a throw is logged).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine::Net {

class WebSocket {
 public:
  struct Handlers {
    std::function<void()> open;
    std::function<void(const std::string& text)> message;
    std::function<void(const std::string& error)> error;
    std::function<void()> close;
  };

  virtual ~WebSocket() = default;

  virtual void SetHandlers(Handlers handlers) = 0;
  // A request header of the opening handshake; applies to the next Connect.
  virtual void SetHeader(std::string name, std::string value) = 0;

  // Blocks until the connection is open or has failed; a failure raises the error event and leaves the
  // connection closed. Does nothing when already open.
  virtual void Connect() = 0;
  // Ends the connection (a close handshake, bounded in time); nothing when not open.
  virtual void Close() = 0;
  // Safe on any thread.
  virtual bool IsConnected() const = 0;

  // Sends one text message and blocks until written; Engine::Exception "System.InvalidOperationException"
  // when not open, or with the transport's error.
  virtual void Send(std::string_view text) = 0;
  // Queues one text message; `done(success)` runs once on a connection thread when it has been written or
  // has failed (at once, with false, when not open).
  virtual void SendAsync(std::string text, std::function<void(bool success)> done) = 0;
};

// Makes the connection for one ws:// or wss:// address (not yet connected).
using WebSocketFactory = std::function<std::unique_ptr<WebSocket>(const std::string& url)>;

}  // namespace Engine::Net
