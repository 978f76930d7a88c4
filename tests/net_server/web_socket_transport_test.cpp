// The platform's WebSocket connection against a Beast server on loopback, for what the Socket.IO server
// cannot be made to do on cue: end a connection while a large write is still in flight. The server never
// reads, so the write stays in flight; then it ends its side, and the client's read sees the end first.

#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket.hpp>

#include "net/web_socket_transport.h"

namespace Engine::Net::Testing {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// A one-connection server: accepts the handshake, then reads nothing until Release.
class SilentServer {
 public:
  SilentServer() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    thread_ = std::thread([this] {
      try {
        tcp::socket socket(io_);
        acceptor_.accept(socket);
        ws_.emplace(std::move(socket));
        ws_->accept();
      } catch (const std::exception&) {
        ws_.reset();
      }
      std::unique_lock lock(mutex_);
      accepted_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_; });
    });
  }
  ~SilentServer() {
    Release();
    thread_.join();
  }

  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/"; }

  bool WaitAccepted(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return accepted_; }) && ws_.has_value();
  }
  // Bytes the client has sent that are waiting unread.
  int Unread() {
    int n = 0;
    ::ioctl(ws_->next_layer().native_handle(), FIONREAD, &n);
    return n;
  }
  void Say(const std::string& text) {
    ws_->text(true);
    ws_->write(asio::buffer(text));
  }
  // Ends the server's sending side: the client reads the end while its own write still waits.
  void EndSending() { ws_->next_layer().shutdown(tcp::socket::shutdown_send); }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::optional<boost::beast::websocket::stream<tcp::socket>> ws_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool accepted_ = false;
  bool released_ = false;
};

template <typename Pred>
bool WaitFor(Pred done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(WebSocketTransportTest, WritesInFlightWhenThePeerEndsFailOnceEach) {
  SilentServer server;
  auto ws = MakeWebSocket(server.Url());
  std::atomic<int> closes{0};
  WebSocket::Handlers handlers;
  handlers.close = [&] { ++closes; };
  ws->SetHandlers(std::move(handlers));
  ws->Connect();
  ASSERT_TRUE(ws->IsConnected()) << "no connection to the loopback server";
  ASSERT_TRUE(server.WaitAccepted(10s)) << "the server did not accept the handshake";

  // Far more than the loopback buffers hold, so the first write cannot finish while nothing reads.
  std::atomic<int> bigFailed{0}, bigWritten{0}, smallFailed{0}, smallWritten{0};
  ws->SendAsync(std::string(32 << 20, 'x'), [&](bool ok) { ++(ok ? bigWritten : bigFailed); });
  ws->SendAsync("after", [&](bool ok) { ++(ok ? smallWritten : smallFailed); });
  ASSERT_TRUE(WaitFor([&] { return server.Unread() > 0; }, 10s)) << "the large write never started";

  server.EndSending();
  ASSERT_TRUE(WaitFor([&] { return closes.load() == 1; }, 10s)) << "the peer's end was not reported";
  ASSERT_TRUE(WaitFor([&] { return bigFailed + bigWritten > 0 && smallFailed + smallWritten > 0; }, 10s))
      << "a write's completion never ran";
  std::this_thread::sleep_for(50ms);  // a second completion of either would come now
  EXPECT_EQ(bigFailed.load(), 1);
  EXPECT_EQ(bigWritten.load(), 0);
  EXPECT_EQ(smallFailed.load(), 1);
  EXPECT_EQ(smallWritten.load(), 0);
  EXPECT_FALSE(ws->IsConnected());
  EXPECT_EQ(closes.load(), 1);
}

// A handler holding the connection's thread past the close's limit: the connection is still ended and
// reported as ended, not left open with no thread serving it.
TEST(WebSocketTransportTest, AConnectionWhoseThreadOutlastsTheCloseLimitStillEnds) {
  SilentServer server;
  auto ws = MakeWebSocket(server.Url());
  std::atomic<bool> entered{false}, released{false};
  std::atomic<int> closes{0};
  WebSocket::Handlers handlers;
  handlers.message = [&](const std::string&) {
    entered = true;
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!released && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(5ms);
  };
  handlers.close = [&] { ++closes; };
  ws->SetHandlers(std::move(handlers));
  ws->Connect();
  ASSERT_TRUE(ws->IsConnected()) << "no connection to the loopback server";
  ASSERT_TRUE(server.WaitAccepted(10s)) << "the server did not accept the handshake";
  server.Say("hold");
  ASSERT_TRUE(WaitFor([&] { return entered.load(); }, 10s)) << "the server's message never reached the handler";

  // Released well after the close's 3 s wait for the thread has run out.
  std::thread releaser([&] {
    std::this_thread::sleep_for(4500ms);
    released = true;
  });
  ws->Close();
  releaser.join();
  EXPECT_FALSE(ws->IsConnected()) << "the connection was left open once its thread was stopped";
  EXPECT_EQ(closes.load(), 1);
}

}  // namespace
}  // namespace Engine::Net::Testing
