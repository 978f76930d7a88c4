#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests of the web requests. Each path answers with
// a scripted status, headers and body; a response can stop at a named gate part-way through its body
// until the test opens the gate, or stall there for good, so partial progress, parallel transfers and
// stalls are observed without timing. One thread per connection; every response closes its connection.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Engine::Testing {

class LoopbackHttpServer {
 public:
  struct Route {
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // extra header lines, without line ends
    // Bytes of the body sent before the response waits at `gate`; npos: no gate.
    size_t gateAt = std::string::npos;
    std::string gate;
    // At the gate: wait for good (until the server stops) instead of until the gate opens.
    bool stall = false;
    // Waits at `gate` before anything of the response is sent (gateAt is not used).
    bool holdAnswer = false;

    static Route Ok(std::string body) { return Status(200, std::move(body)); }
    static Route Status(int status, std::string body) {
      Route route;
      route.status = status;
      route.body = std::move(body);
      return route;
    }
    static Route Redirect(const std::string& location) {
      Route route = Status(302, "");
      route.headers.push_back("Location: " + location);
      return route;
    }
    // Sends `at` bytes of the body, then waits until `gate` opens.
    static Route Gated(std::string body, size_t at, std::string gate) {
      Route route = Ok(std::move(body));
      route.gateAt = at;
      route.gate = std::move(gate);
      return route;
    }
    // Answers nothing until `gate` opens.
    static Route Held(std::string body, std::string gate) {
      Route route = Gated(std::move(body), std::string::npos, std::move(gate));
      route.holdAnswer = true;
      return route;
    }
    // Sends `at` bytes of the body, then nothing more.
    static Route Stalled(std::string body, size_t at) {
      Route route = Gated(std::move(body), at, "stall");
      route.stall = true;
      return route;
    }
  };

  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path) const;

  void SetRoute(std::string path, Route route);
  void Open(const std::string& gate);
  // Blocks until `count` responses wait at `gate` at the same time, at most `timeoutSeconds`.
  bool WaitAtGate(const std::string& gate, int count, double timeoutSeconds);
  // Most responses that waited at `gate` at the same time.
  int PeakAtGate(const std::string& gate) const;
  // Requests received for path.
  int Hits(const std::string& path) const;

  // Closes every connection and joins the threads; idempotent.
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int fd);

  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::thread acceptor_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  std::map<std::string, bool> openGates_;
  std::map<std::string, int> waiting_;
  std::map<std::string, int> peaks_;
  std::vector<int> connections_;
  std::vector<std::thread> servers_;
  bool stopping_ = false;
};

}  // namespace Engine::Testing
