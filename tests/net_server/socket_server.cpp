/*
 * Runs a Node script as a child process joined to this one by two pipes, one for its standard
 * input and one for its standard output. The constructor starts the child and reads until a first
 * line such as "listening PORT" supplies the port that Url uses. Kill ends and reaps the child and
 * closes both pipes; failed starts and the destructor go through it, and a repeated call does
 * nothing. Pause and Resume only send signals, and only while a child exists.
 */
#include "net_server/socket_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace Kavra::Net::Testing {

namespace {

constexpr int StartLimitMs = 20000;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("socket.io test server: " + what); }

}  // namespace

SocketServer::SocketServer(Options options) {
  int in[2];
  int out[2];
  // Close-on-exec keeps the parent's pipe ends out of the child; otherwise it would hold the write
  // end of its own input and never see it close. The dup2 copies lose the flag.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) Fail(std::string("pipe: ") + std::strerror(errno));
  std::vector<std::string> args = {
      KAVRA_NODE,      KAVRA_SOCKET_SERVER_SCRIPT,           "--modules",      KAVRA_SOCKET_SERVER_MODULES,
      "--port",        std::to_string(options.port),         "--pingInterval", std::to_string(options.pingIntervalMs),
      "--pingTimeout", std::to_string(options.pingTimeoutMs)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  int spawned = ::posix_spawn(&pid_, KAVRA_NODE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  stdinFd_ = in[1];
  stdoutFd_ = out[0];
  if (spawned != 0) {
    pid_ = -1;
    // A constructor that throws gets no destructor call, so the failure paths from here on call
    // Kill themselves.
    Kill();
    Fail(std::string("cannot start ") + KAVRA_NODE + ": " + std::strerror(spawned));
  }

  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartLimitMs);
  std::string line;
  while (line.find('\n') == std::string::npos) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd ready{stdoutFd_, POLLIN, 0};
    int n = left > 0 ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Kill();
      Fail("no \"listening\" line within " + std::to_string(StartLimitMs / 1000) + " s");
    }
    char buffer[128];
    ssize_t got = ::read(stdoutFd_, buffer, sizeof buffer);
    if (got <= 0) {
      Kill();
      Fail("exited before listening (is the npm package installed in " KAVRA_SOCKET_SERVER_MODULES "?)");
    }
    line.append(buffer, static_cast<std::size_t>(got));
  }
  if (line.rfind("listening ", 0) != 0) {
    Kill();
    Fail("unexpected first line: " + line);
  }
  // Skips the ten characters of "listening "; stoi stops at the newline, so "listening 41234"
  // gives 41234.
  port_ = static_cast<uint16_t>(std::stoi(line.substr(10)));
}

SocketServer::~SocketServer() { Kill(); }

std::string SocketServer::Url() const {
  return "ws://127.0.0.1:" + std::to_string(port_) + "/socket.io/?EIO=3&transport=websocket";
}

void SocketServer::Kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The child is reaped and its number may be reused; -1 keeps later signals away from another
    // process.
    pid_ = -1;
  }
  for (int* fd : {&stdinFd_, &stdoutFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void SocketServer::Pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void SocketServer::Resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

}  // namespace Kavra::Net::Testing
