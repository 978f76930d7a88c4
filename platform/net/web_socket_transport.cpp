#include "net/web_socket_transport.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "engine/exception.h"
#include "net/web_socket_url.h"

namespace Engine::Net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode = beast::error_code;

constexpr auto ConnectTimeout = std::chrono::seconds(10);
constexpr auto CloseTimeout = std::chrono::seconds(2);
constexpr auto SendTimeout = std::chrono::seconds(10);
// The longest wait for a connection's thread to end once closed; after it the thread is stopped.
constexpr auto FinishLimit = std::chrono::milliseconds(3000);

// Calls an event handler; a handler that throws must not unwind through the connection's thread.
template <typename F, typename... A>
void Raise(const F& handler, A&&... args) noexcept {
  if (!handler) return;
  try {
    handler(std::forward<A>(args)...);
  } catch (...) {
  }
}

// What one open connection needs, whatever its stream.
class Link {
 public:
  virtual ~Link() = default;
  virtual void Write(std::string text, std::function<void(bool)> done) = 0;
  virtual void Close() = 0;
  asio::io_context& Io() { return io_; }
  bool OnIoThread() const { return std::this_thread::get_id() == ioThread_.load(); }
  // Runs the io context on its own thread until the connection has ended; then refuses new work and runs
  // what was posted before that, so no posted handler is ever dropped.
  void Run() {
    std::lock_guard lock(threadMutex_);
    // Restarted here, not on the thread: a Finish that stops the context before the thread runs stays stopped.
    io_.restart();
    thread_ = std::thread([this] {
      ioThread_ = std::this_thread::get_id();
      io_.run();
      {
        std::lock_guard lock(postMutex_);
        finished_ = true;
      }
      io_.restart();
      io_.poll();
      ended_.set_value();
    });
  }
  // Waits for the connection's thread to end, at most `limit`; then stops its io context, so it ends at once,
  // then ends the connection here: its socket is closed and the handlers this completes run on this thread, so
  // the end is still reported and the connection is never left open with nothing serving it.
  void Finish(std::chrono::milliseconds limit) {
    std::lock_guard lock(threadMutex_);
    if (!thread_.joinable()) return;
    bool late = endedFuture_.wait_for(limit) != std::future_status::ready;
    if (late) io_.stop();
    thread_.join();
    if (late) {
      Abandon();
      io_.restart();
      io_.poll();
    }
  }
  // False once the connection's thread has finished: `work` will never run.
  template <typename F>
  bool Post(F&& work) {
    std::lock_guard lock(postMutex_);
    if (finished_) return false;
    asio::post(io_, std::forward<F>(work));
    return true;
  }

 protected:
  // Closes the stream's socket, so that its pending operations complete.
  virtual void Abandon() = 0;

  asio::io_context io_;
  std::thread thread_;
  std::atomic<std::thread::id> ioThread_{};
  std::mutex postMutex_;
  bool finished_ = false;
  std::mutex threadMutex_;
  std::promise<void> ended_;
  std::future<void> endedFuture_ = ended_.get_future();
};

template <typename Stream>
class StreamLink final : public Link {
 public:
  template <typename... A>
  explicit StreamLink(A&&... args) : ws_(io_, std::forward<A>(args)...) {}

  websocket::stream<Stream>& Ws() { return ws_; }

  // Reads messages until the connection ends; then fails the writes left and reports the end.
  void StartReading(std::function<void(std::string)> message, std::function<void(const std::string&)> ended) {
    // From now on the stream's own timer bounds the closing handshake, whichever side starts it.
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = CloseTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    message_ = std::move(message);
    ended_ = std::move(ended);
    ReadNext();
  }

  void Write(std::string text, std::function<void(bool)> done) override {
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(done));
    bool posted = Post([this, text = std::move(text), shared]() mutable {
      if (ended_flag_) {
        Raise(*shared, false);
        return;
      }
      writes_.emplace_back(std::move(text), std::move(*shared));
      if (writes_.size() == 1) WriteNext();
    });
    if (!posted) Raise(*shared, false);
  }

  void Close() override {
    Post([this] {
      if (ended_flag_ || closing_) return;
      closing_ = true;
      ws_.async_close(websocket::close_code::normal, [this](ErrorCode) {});
    });
  }

  void Abandon() override {
    ErrorCode ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  void ReadNext() {
    ws_.async_read(buffer_, [this](ErrorCode ec, std::size_t) {
      if (ec) {
        End(ec);
        return;
      }
      std::string text = beast::buffers_to_string(buffer_.data());
      buffer_.consume(buffer_.size());
      Raise(message_, std::move(text));
      ReadNext();
    });
  }

  // The front write is the one in flight: its text stays in the queue until its own handler has run.
  void WriteNext() {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(asio::buffer(writes_.front().first), [this](ErrorCode ec, std::size_t) {
      writing_ = false;
      auto done = std::move(writes_.front().second);
      writes_.pop_front();
      Raise(done, !ec);
      if (ec || ended_flag_) {
        FailWrites();
        return;
      }
      if (!writes_.empty()) WriteNext();
    });
  }

  // Fails the queued writes; one in flight is failed by its handler once the stream lets go of its text.
  void FailWrites() {
    auto first = writes_.begin() + (writing_ ? 1 : 0);
    std::deque<std::pair<std::string, std::function<void(bool)>>> left(std::make_move_iterator(first),
                                                                       std::make_move_iterator(writes_.end()));
    writes_.erase(first, writes_.end());
    for (auto& write : left) Raise(write.second, false);
  }

  void End(ErrorCode ec) {
    ended_flag_ = true;
    ErrorCode ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    FailWrites();
    bool clean = ec == websocket::error::closed || closing_;
    Raise(ended_, clean ? std::string() : ec.message());
  }

  websocket::stream<Stream> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::pair<std::string, std::function<void(bool)>>> writes_;
  std::function<void(std::string)> message_;
  std::function<void(const std::string&)> ended_;
  bool ended_flag_ = false;
  bool closing_ = false;
  bool writing_ = false;
};

using PlainLink = StreamLink<beast::tcp_stream>;
using SecureLink = StreamLink<beast::ssl_stream<beast::tcp_stream>>;

// Resolves, connects, runs the TLS and WebSocket handshakes on the io context, on the calling thread.
template <typename LinkT>
ErrorCode Open(LinkT& link, const WebSocketUrl& url, const std::vector<std::pair<std::string, std::string>>& headers) {
  ErrorCode result;
  auto& ws = link.Ws();
  auto& lowest = beast::get_lowest_layer(ws);
  tcp::resolver resolver(link.Io());
  auto handshake = [&] {
    lowest.expires_never();
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
    timeouts.handshake_timeout = ConnectTimeout;
    ws.set_option(timeouts);
    ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
      for (const auto& [name, value] : headers) request.set(name, value);
    }));
    std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    ws.async_handshake(host + ":" + url.port, url.target, [&](ErrorCode ec) { result = ec; });
  };
  resolver.async_resolve(url.host, url.port, [&](ErrorCode ec, tcp::resolver::results_type endpoints) {
    if (ec) {
      result = ec;
      return;
    }
    lowest.expires_after(ConnectTimeout);
    lowest.async_connect(endpoints, [&](ErrorCode ec, const tcp::endpoint&) {
      if (ec) {
        result = ec;
        return;
      }
      if constexpr (std::is_same_v<LinkT, SecureLink>) {
        if (!SSL_set_tlsext_host_name(ws.next_layer().native_handle(), url.host.c_str())) {
          result = ErrorCode(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category());
          return;
        }
        ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(url.host));
        ws.next_layer().async_handshake(asio::ssl::stream_base::client, [&](ErrorCode ec) {
          if (ec) {
            result = ec;
            return;
          }
          handshake();
        });
      } else {
        handshake();
      }
    });
  });
  link.Io().restart();
  link.Io().run();
  return result;
}

class BeastWebSocket final : public WebSocket {
 public:
  explicit BeastWebSocket(WebSocketUrl url) : url_(std::move(url)), tls_(asio::ssl::context::tls_client) {
    tls_.set_default_verify_paths();
    tls_.set_verify_mode(asio::ssl::verify_peer);
  }

  ~BeastWebSocket() override {
    Close();
    std::shared_ptr<Link> link;
    {
      std::lock_guard lock(mutex_);
      link = link_;
    }
    if (link) link->Finish(FinishLimit);
  }

  void SetHandlers(Handlers handlers) override {
    std::lock_guard lock(mutex_);
    handlers_ = std::move(handlers);
  }

  void SetHeader(std::string name, std::string value) override {
    std::lock_guard lock(mutex_);
    for (auto& header : headers_) {
      if (header.first == name) {
        header.second = std::move(value);
        return;
      }
    }
    headers_.emplace_back(std::move(name), std::move(value));
  }

  void Connect() override {
    std::lock_guard connecting(connectMutex_);
    if (open_) return;
    std::shared_ptr<Link> previous;
    std::vector<std::pair<std::string, std::string>> headers;
    Handlers handlers;
    {
      std::lock_guard lock(mutex_);
      previous = std::move(link_);
      headers = headers_;
      handlers = handlers_;
    }
    if (previous) previous->Finish(FinishLimit);

    std::shared_ptr<Link> link;
    ErrorCode ec;
    if (url_.secure) {
      auto secure = std::make_shared<SecureLink>(tls_);
      ec = Open(*secure, url_, headers);
      if (!ec) Start(*secure, handlers);
      link = secure;
    } else {
      auto plain = std::make_shared<PlainLink>();
      ec = Open(*plain, url_, headers);
      if (!ec) Start(*plain, handlers);
      link = plain;
    }
    if (ec) {
      Raise(handlers.error, ec.message());
      return;
    }
    {
      std::lock_guard lock(mutex_);
      link_ = link;
      open_ = true;
    }
    link->Run();
    Raise(handlers.open);
  }

  void Close() override {
    std::shared_ptr<Link> link;
    {
      std::lock_guard lock(mutex_);
      if (!open_) return;
      link = link_;
    }
    link->Close();
    // Waits for the end unless called from the connection's own thread (a handler), which ends it later.
    if (!link->OnIoThread()) link->Finish(FinishLimit);
  }

  bool IsConnected() const override { return open_; }

  void Send(std::string_view text) override {
    auto link = OpenLink();
    if (link->OnIoThread()) {
      // From a handler on the connection's thread: queued, since waiting here would wait for itself.
      link->Write(std::string(text), nullptr);
      return;
    }
    auto written = std::make_shared<std::promise<bool>>();
    auto result = written->get_future();
    link->Write(std::string(text), [written](bool ok) { written->set_value(ok); });
    if (result.wait_for(SendTimeout) != std::future_status::ready) {
      throw Exception::InvalidOperation("The WebSocket message was not written within " +
                                        std::to_string(SendTimeout.count()) + " s.");
    }
    if (!result.get()) throw Exception::InvalidOperation("The WebSocket message could not be sent.");
  }

  void SendAsync(std::string text, std::function<void(bool)> done) override {
    std::shared_ptr<Link> link;
    {
      std::lock_guard lock(mutex_);
      if (open_) link = link_;
    }
    if (!link) {
      Raise(done, false);
      return;
    }
    link->Write(std::move(text), std::move(done));
  }

 private:
  template <typename LinkT>
  void Start(LinkT& link, const Handlers& handlers) {
    link.StartReading([message = handlers.message](std::string text) { Raise(message, text); },
                      [this, handlers](const std::string& error) {
                        open_ = false;
                        if (!error.empty()) Raise(handlers.error, error);
                        Raise(handlers.close);
                      });
  }

  std::shared_ptr<Link> OpenLink() {
    std::lock_guard lock(mutex_);
    if (!open_ || !link_) throw Exception::InvalidOperation("The WebSocket is not open.");
    return link_;
  }

  const WebSocketUrl url_;
  asio::ssl::context tls_;
  std::mutex connectMutex_;
  std::mutex mutex_;
  Handlers handlers_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::shared_ptr<Link> link_;
  std::atomic<bool> open_{false};
};

}  // namespace

std::unique_ptr<WebSocket> MakeWebSocket(const std::string& url) {
  auto parts = WebSocketUrl::Parse(url);
  if (!parts) throw Exception::Argument("Not a ws:// or wss:// address: " + url);
  return std::make_unique<BeastWebSocket>(std::move(*parts));
}

}  // namespace Engine::Net
