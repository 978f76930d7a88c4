/*
 * Runs scripted HTTP answers for tests over real loopback sockets. One thread accepts connections
 * and starts a further thread for each, which reads the request head, looks up the route by path
 * and sends the answer, pausing at a gate if the route says so. One mutex guards routes, counters,
 * gates and the connection list, and one condition variable announces both gate arrivals and gate
 * openings. Stop wakes whatever blocks and joins the threads, so it must not be called from one of
 * them.
 */
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace Engine::Testing {

namespace {

// send may take just part of the data, so the loop continues with the rest. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE that would end the test process.
bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket() failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 64) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, when nothing after it can throw: a joinable std::thread member destroyed by a
  // failing constructor would terminate the program.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

std::string LoopbackHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::SetRoute(std::string path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[std::move(path)] = std::move(route);
}

void LoopbackHttpServer::Open(const std::string& gate) {
  {
    std::lock_guard lock(mutex_);
    // A gate is never closed again, so responses that arrive later pass straight through.
    openGates_[gate] = true;
  }
  changed_.notify_all();
}

bool LoopbackHttpServer::WaitAtGate(const std::string& gate, int count, double timeoutSeconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return waiting_[gate] >= count; });
}

int LoopbackHttpServer::PeakAtGate(const std::string& gate) const {
  std::lock_guard lock(mutex_);
  auto found = peaks_.find(gate);
  return found == peaks_.end() ? 0 : found->second;
}

int LoopbackHttpServer::Hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto found = hits_.find(path);
  return found == hits_.end() ? 0 : found->second;
}

void LoopbackHttpServer::Stop() {
  std::vector<std::thread> servers;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    // Shutting down makes a blocked recv return, but leaves the descriptor open; the serving
    // thread closes it itself.
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  {
    // The acceptor has been joined, so no thread can be added any more. The list is swapped out
    // because joining under the mutex would deadlock with Serve, which needs it to finish.
    std::lock_guard lock(mutex_);
    servers.swap(servers_);
  }
  for (std::thread& server : servers) server.join();
  ::close(listenFd_);
}

void LoopbackHttpServer::AcceptLoop() {
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    // Checking stopping_ and registering the connection under one lock leaves no gap: either Stop
    // finds the descriptor in the list, or this loop sees the flag and closes it.
    std::lock_guard lock(mutex_);
    if (stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) continue;
    connections_.push_back(fd);
    servers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void LoopbackHttpServer::Serve(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  std::string path;
  // For "GET /a HTTP/1.1" the next space is at 6, so substr(4, 2) gives "/a".
  if (request.rfind("GET ", 0) == 0) path = request.substr(4, request.find(' ', 4) - 4);

  Route route;
  bool found;
  {
    std::lock_guard lock(mutex_);
    ++hits_[path];
    auto entry = routes_.find(path);
    found = entry != routes_.end();
    // Copied, so that the answer is sent without the lock and a later SetRoute cannot change it
    // midway.
    if (found) route = entry->second;
  }
  if (!found) {
    route.status = 404;
    route.body = "no such file";
  }

  // Counts the response in and notifies WaitAtGate before blocking. A stalled route ignores the
  // gate and leaves only when the server stops; false means stopping, so nothing more is sent.
  const auto waitAtGate = [&] {
    std::unique_lock lock(mutex_);
    peaks_[route.gate] = std::max(peaks_[route.gate], ++waiting_[route.gate]);
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopping_ || (!route.stall && openGates_[route.gate]); });
    --waiting_[route.gate];
    return !stopping_;
  };
  const bool answering = !route.holdAnswer || waitAtGate();
  std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n";
  // Announces the full body size even if the body will stall, so the client knows that bytes are
  // outstanding.
  head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
  for (const std::string& line : route.headers) head += line + "\r\n";
  head += "Connection: close\r\n\r\n";
  bool sent = answering && SendAll(fd, head);
  std::string_view body = route.body;
  if (sent && route.gateAt != std::string::npos) {
    // A gate position past the end is limited to the body size, so the wait then follows the whole
    // body.
    size_t first = std::min(route.gateAt, body.size());
    sent = SendAll(fd, body.substr(0, first));
    body.remove_prefix(first);
    if (!waitAtGate()) sent = false;
  }
  if (sent) SendAll(fd, body);
  ::shutdown(fd, SHUT_WR);
  // Drain until the client closes (or Stop shuts the socket), so the body is not cut short by a reset.
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
  {
    // Removed before the close, as the system may reuse the number at once and Stop would then
    // shut down a stranger's socket.
    std::lock_guard lock(mutex_);
    std::erase(connections_, fd);
  }
  ::close(fd);
}

}  // namespace Engine::Testing
