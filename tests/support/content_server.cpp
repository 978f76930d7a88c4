/*
 * Starts a Python script as a child process, learns its port from the first line it prints, and
 * then talks to it in small hand-written HTTP requests. The constructor forks and reads the pipe;
 * rules, resets and statistics go through Control, which opens a new connection per request. Kill
 * sets the pid back to -1, and from then on Control throws. Waits on the pipe and the sockets go
 * through WaitFd with a deadline.
 */
#include "support/content_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#ifndef KAVRA_CONTENT_SERVER_SCRIPT
#error "KAVRA_CONTENT_SERVER_SCRIPT must name tests/support/content_server.py"
#endif

namespace KavraTest {

namespace {

// The budget for one whole control request: connecting, sending and receiving share it.
constexpr int kControlWaitMs = 10000;

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as "wait for ever". Zero makes it look
// once and return.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for fd to be ready for `events` until the deadline; false on time-out.
bool WaitFd(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    // The time left is worked out again on each pass, so a run of signals cannot stretch the wait.
    const int n = ::poll(&p, 1, RemainingMs(deadline));
    // A hang-up or an error also counts as ready; the caller's next read or send then reports it.
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

// The destructor does not run when a constructor throws, so the failure branches after the fork
// call Kill themselves.
ContentServer::ContentServer(const std::filesystem::path& root, double startLimitSeconds) {
  int out[2];
  // Close-on-exec keeps the pipe out of other programs this process starts. The copy that dup2
  // makes does not carry the flag, so the script keeps its stdout.
  if (::pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("content server: pipe: ") + std::strerror(errno));
  const std::string script = KAVRA_CONTENT_SERVER_SCRIPT;
  const std::string rootText = root.string();
  // Built before the fork: the child of a threaded process may only make async-signal-safe calls.
  std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                             const_cast<char*>(rootText.c_str()), nullptr};
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw std::runtime_error(std::string("content server: fork: ") + std::strerror(errno));
  }
  // If exec fails, _exit leaves without running the parent's exit handlers or flushing its copied
  // buffers. The parent then sees the pipe end before a port line.
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execvp("python3", argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // With the parent's write end closed, a read returns 0 as soon as the child is gone instead of
  // waiting for the deadline.
  stdoutFd_ = out[0];

  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(startLimitSeconds));
  std::string line;
  // The line may arrive in pieces, so reading goes on until the newline is there.
  while (line.find('\n') == std::string::npos) {
    if (!WaitFd(stdoutFd_, POLLIN, deadline)) {
      Kill();
      throw std::runtime_error("content server: no port line within " + std::to_string(startLimitSeconds) +
                               " s (python3 " + script + ")");
    }
    char buffer[64];
    const ssize_t n = ::read(stdoutFd_, buffer, sizeof buffer);
    if (n <= 0) {
      Kill();
      throw std::runtime_error("content server: exited before printing its port (python3 " + script + ")");
    }
    line.append(buffer, static_cast<size_t>(n));
  }
  // Text that does not start with a number parses as 0 and is refused. The range check makes the
  // cast to 16 bits lossless.
  const long port = std::strtol(line.c_str(), nullptr, 10);
  if (port <= 0 || port > 65535) {
    Kill();
    throw std::runtime_error("content server: bad port line \"" + line + "\"");
  }
  port_ = static_cast<uint16_t>(port);
}

ContentServer::~ContentServer() { Kill(); }

std::string ContentServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// May be called again: both members go back to -1, which skips their branch next time.
void ContentServer::Kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (stdoutFd_ >= 0) {
    ::close(stdoutFd_);
    stdoutFd_ = -1;
  }
}

std::string ContentServer::Control(const std::string& method, const std::string& path, const std::string& body) {
  if (!Running()) throw std::runtime_error("content server: not running");
  const auto deadline = Clock::now() + std::chrono::milliseconds(kControlWaitMs);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("content server: socket: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A non-blocking connect normally reports EINPROGRESS; the socket turns writable once the
  // attempt has ended.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
    throw std::runtime_error(std::string("content server: connect: ") + std::strerror(errno));
  if (!WaitFd(fd, POLLOUT, deadline)) throw std::runtime_error("content server: connect timed out");

  // "Connection: close" matters to the reading loop below, which takes the end of the stream as
  // the end of the answer.
  const std::string request = method + " " + path +
                              " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
  for (size_t sent = 0; sent < request.size();) {
    if (!WaitFd(fd, POLLOUT, deadline)) throw std::runtime_error("content server: send timed out");
    // send may take just part of the request. MSG_NOSIGNAL turns a closed peer into an error
    // instead of a SIGPIPE that would end the test program.
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR)
      throw std::runtime_error(std::string("content server: send: ") + std::strerror(errno));
    if (n > 0) sent += static_cast<size_t>(n);
  }
  std::string response;
  for (;;) {
    if (!WaitFd(fd, POLLIN, deadline)) throw std::runtime_error("content server: no answer to " + path);
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      throw std::runtime_error(std::string("content server: recv: ") + std::strerror(errno));
    }
    response.append(buffer, static_cast<size_t>(n));
  }
  const size_t split = response.find("\r\n\r\n");
  // Twelve characters cover the protocol version and the status code; a shorter answer fails both
  // comparisons.
  if (response.compare(0, 12, "HTTP/1.1 200") != 0 && response.compare(0, 12, "HTTP/1.0 200") != 0)
    throw std::runtime_error("content server: " + path + " answered \"" + response.substr(0, response.find('\r')) +
                             "\"");
  return split == std::string::npos ? std::string() : response.substr(split + 4);
}

void ContentServer::SetRules(const nlohmann::json& rules) { Control("POST", "/_control/rules", rules.dump()); }

void ContentServer::ResetStats() { Control("POST", "/_control/reset", ""); }

// A missing field or malformed JSON throws the JSON library's own exception, not
// std::runtime_error.
ContentServer::Stats ContentServer::GetStats() {
  const nlohmann::json json = nlohmann::json::parse(Control("GET", "/_control/stats", ""));
  Stats stats;
  for (const auto& [path, count] : json.at("gets").items()) stats.gets[path] = count.get<int>();
  for (const auto& [path, bytes] : json.at("sent").items()) stats.sent[path] = bytes.get<int64_t>();
  stats.peak = json.at("peak").get<int>();
  stats.active = json.at("active").get<int>();
  return stats;
}

}  // namespace KavraTest
