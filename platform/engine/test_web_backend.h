#pragma once
// A scripted web backend for tests: each URL answers with a scripted body or error after a given number
// of completion pumps, optionally reporting progress on the way. Nothing touches the network or a thread,
// so everything is deterministic. Install it with WebRequests::SetBackend (or ScopedWebBackend).
//
// A URL with no script fails with "HTTP/1.1 404 Not Found" (code 404) after one pump; with
// ServeLocalFiles(true), a local path or "file://" URL with no script reads the real file instead.
// Blocking waits (WebRequest::Wait, WebRequests::GetBlocking) finish a scripted transfer at once.

#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web_backend.h"

namespace Engine {

struct TestWebResponse {
  // Completes only through TestWebBackend::Release, a blocking wait or an abort.
  static constexpr int kHeld = std::numeric_limits<int>::max();

  std::string body;
  std::string error;  // empty: success
  long responseCode = 200;
  // The completion pump (counted from 1 after the start) that finishes it; values below 1 count as 1,
  // since a completion never arrives inside the call that started it.
  int frames = 1;
  // Progress (0..1 of the body's size) reported at each pump before the finishing one; the last step
  // holds when there are fewer steps than pumps.
  std::vector<float> progressSteps;

  static TestWebResponse Body(std::string body, int frames = 1);
  static TestWebResponse Error(std::string error, long responseCode = 0, int frames = 1);
  // An HTTP error status: HttpStatusError(code) with the code.
  static TestWebResponse Status(long code, int frames = 1);
};

class TestWebBackend final : public WebBackend {
 public:
  // Scripts (replace any earlier script of the URL; transfers already started keep theirs).
  void Set(std::string url, TestWebResponse response);
  void SetBody(std::string url, std::string body, int frames = 1) {
    Set(std::move(url), TestWebResponse::Body(std::move(body), frames));
  }
  void SetError(std::string url, std::string error, long responseCode = 0, int frames = 1) {
    Set(std::move(url), TestWebResponse::Error(std::move(error), responseCode, frames));
  }
  void Remove(std::string_view url);
  void ClearScripts();
  void ServeLocalFiles(bool serve);

  // GETs started per URL (blocking ones included), their total and their URLs in start order.
  int GetCount(std::string_view url) const;
  int TotalGetCount() const;
  std::vector<std::string> RequestedUrls() const;
  // Transfers started and not finished; the most there were at once since the last ResetCounts().
  int InFlight() const;
  int MaxInFlight() const;
  void ResetCounts();

  // Finishes every unfinished transfer of url now, as if its frames had passed; how many there were.
  int Release(std::string_view url);

  void Start(std::shared_ptr<WebTransfer> transfer) override;
  void Abort(const std::shared_ptr<WebTransfer>& transfer) override;
  bool Wait(WebTransfer& transfer, double timeoutSeconds) override;
  void Pump() override;

 private:
  struct Running {
    std::shared_ptr<WebTransfer> transfer;
    TestWebResponse response;
    bool readLocalFile = false;
    std::string localPath;
    int pumps = 0;
  };
  void Complete(Running& running);

  mutable std::mutex mutex_;
  std::map<std::string, TestWebResponse, std::less<>> scripts_;
  std::map<std::string, int, std::less<>> counts_;
  std::vector<std::string> requested_;
  std::vector<Running> running_;  // in start order
  bool serveLocalFiles_ = false;
  int maxInFlight_ = 0;
};

}  // namespace Engine
