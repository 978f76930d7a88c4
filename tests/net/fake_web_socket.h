#pragma once
// A scripted WebSocket for the client's tests. The test holds the script: what connects do, what was sent,
// and whether asynchronous sends finish at once or wait for the test. Messages and drops are delivered on a
// thread of their own, as a real connection's thread would.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/exception.h"
#include "net/web_socket.h"

namespace Kavra::Net::Testing {

class FakeWebSocket;

struct SocketScript {
  mutable std::mutex mutex;
  bool refuse = false;     // connects fail with an error
  bool holdAsync = false;  // asynchronous sends wait for FinishAsyncSends
  int connects = 0;        // connect attempts
  int made = 0;            // connections made by the factory
  std::vector<std::string> sent;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::function<void(bool)>> heldSends;
  FakeWebSocket* current = nullptr;
  // Called after a blocking send was recorded, on the sending thread: a server that answers at once.
  std::function<void(FakeWebSocket&, const std::string&)> reply;

  std::vector<std::string> Sent() const {
    std::lock_guard lock(mutex);
    return sent;
  }
  void ClearSent() {
    std::lock_guard lock(mutex);
    sent.clear();
  }
  // Finishes the held asynchronous sends, on a thread of their own.
  void FinishAsyncSends(bool success) {
    std::vector<std::function<void(bool)>> held;
    {
      std::lock_guard lock(mutex);
      held.swap(heldSends);
    }
    std::thread([&] {
      for (auto& done : held) done(success);
    }).join();
  }
  int Connects() const {
    std::lock_guard lock(mutex);
    return connects;
  }
};

class FakeWebSocket final : public Engine::Net::WebSocket {
 public:
  explicit FakeWebSocket(std::shared_ptr<SocketScript> script) : script_(std::move(script)) {
    std::lock_guard lock(script_->mutex);
    script_->current = this;
    ++script_->made;
  }
  ~FakeWebSocket() override {
    std::lock_guard lock(script_->mutex);
    if (script_->current == this) script_->current = nullptr;
  }

  void SetHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
  void SetHeader(std::string name, std::string value) override {
    std::lock_guard lock(script_->mutex);
    script_->headers.emplace_back(std::move(name), std::move(value));
  }

  void Connect() override {
    bool refuse;
    {
      std::lock_guard lock(script_->mutex);
      ++script_->connects;
      refuse = script_->refuse;
      if (!refuse) open_ = true;
    }
    if (refuse) {
      handlers_.error("connection refused");
    } else {
      handlers_.open();
    }
  }
  void Close() override {
    if (open_.exchange(false)) handlers_.close();
  }
  bool IsConnected() const override { return open_; }

  void Send(std::string_view text) override {
    if (!open_) throw Engine::Exception::InvalidOperation("The WebSocket is not open.");
    std::function<void(FakeWebSocket&, const std::string&)> reply;
    {
      std::lock_guard lock(script_->mutex);
      script_->sent.emplace_back(text);
      reply = script_->reply;
    }
    if (reply) reply(*this, std::string(text));
  }
  void SendAsync(std::string text, std::function<void(bool)> done) override {
    if (!open_) {
      done(false);
      return;
    }
    bool hold;
    {
      std::lock_guard lock(script_->mutex);
      script_->sent.push_back(std::move(text));
      hold = script_->holdAsync;
      if (hold) script_->heldSends.push_back(done);
    }
    if (!hold) done(true);
  }

  // The server's side, on a connection thread of its own.
  void Receive(const std::string& text) {
    std::thread([&] { handlers_.message(text); }).join();
  }
  void Drop() {
    std::thread([&] { Close(); }).join();
  }

 private:
  std::shared_ptr<SocketScript> script_;
  Handlers handlers_;
  std::atomic<bool> open_{false};
};

inline Engine::Net::WebSocketFactory FakeFactory(std::shared_ptr<SocketScript> script) {
  return [script](const std::string&) { return std::make_unique<FakeWebSocket>(script); };
}

}  // namespace Kavra::Net::Testing
