#pragma once
// SocketServer: the tests' Socket.IO server (tests/net/server/socket_server.js under node) as a child
// process for the length of a scope. Start-up waits a bounded time for its "listening PORT" line and
// throws std::runtime_error with the reason otherwise; the destructor kills it. Its standard input is a
// pipe from this process, so it also ends when the test process dies.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace Kavra::Net::Testing {

class SocketServer {
 public:
  struct Options {
    uint16_t port = 0;  // 0: any free loopback port
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
  };

  explicit SocketServer(Options options);
  SocketServer() : SocketServer(Options{}) {}
  ~SocketServer();
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  uint16_t Port() const { return port_; }
  // The older-protocol WebSocket address of the default namespace.
  std::string Url() const;

  void Kill();
  // Freezes the process (SIGSTOP): its connections stay open and nothing answers. Resume undoes it.
  void Pause();
  void Resume();

 private:
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int stdoutFd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace Kavra::Net::Testing
