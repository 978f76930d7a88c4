#pragma once
// ContentServer: runs tests/support/content_server.py (a loopback HTTP server over one folder, with
// faults scripted per path) as a child process for the length of a scope.
//
// Start-up waits a bounded time for the port line and throws std::runtime_error with the reason when
// it does not come; the destructor kills the process. Counters and rules go through the server's
// control endpoints, over a plain loopback socket with a bounded wait.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace KavraTest {

class ContentServer {
 public:
  struct Stats {
    std::map<std::string, int> gets;      // GETs per path (no leading "/", unescaped)
    std::map<std::string, int64_t> sent;  // body bytes sent per path, by the endless and trickle faults
    int peak = 0;                         // most transfers served at once since the last reset
    int active = 0;
    int Gets(const std::string& path) const {
      auto it = gets.find(path);
      return it == gets.end() ? 0 : it->second;
    }
    int TotalGets() const {
      int total = 0;
      for (const auto& [path, count] : gets) total += count;
      return total;
    }
  };

  explicit ContentServer(const std::filesystem::path& root, double startLimitSeconds = 20);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:PORT/".
  std::string Url() const;
  bool Running() const { return pid_ > 0; }

  // Replaces the fault rules: {"Main/*.ab": {"fault": "reset", "times": 1}, ...}; see the script.
  void SetRules(const nlohmann::json& rules);
  void ResetStats();
  Stats GetStats();

  // Ends the server at once (SIGKILL) and reaps it.
  void Kill();

 private:
  // One request to a control endpoint; throws std::runtime_error on failure or after the wait limit.
  std::string Control(const std::string& method, const std::string& path, const std::string& body);

  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace KavraTest
