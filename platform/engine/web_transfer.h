#pragma once
// One transfer, shared between its request on the main thread and the backend that carries it out on a
// worker: progress counters, an abort flag and the result, which is set exactly once. Finishing pushes the
// transfer's id onto its completion queue, which the main thread drains once per frame.
//
// Everything here is safe to call from any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/web_result.h"

namespace Engine {

// Ids of finished transfers, in the order they finished.
class WebCompletionQueue {
 public:
  void Push(uint64_t id);
  std::vector<uint64_t> TakeAll();
  // Blocks until an id is queued or `timeoutSeconds` pass; true when one is queued.
  bool WaitNonEmpty(double timeoutSeconds);
  void Clear();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint64_t> ids_;
};

class WebTransfer {
 public:
  // `queue` may be null: a transfer waited on directly (the blocking form) announces nothing.
  WebTransfer(uint64_t id, std::string url, WebRequestOptions options, std::shared_ptr<WebCompletionQueue> queue);
  WebTransfer(const WebTransfer&) = delete;
  WebTransfer& operator=(const WebTransfer&) = delete;

  uint64_t Id() const { return id_; }
  const std::string& Url() const { return url_; }
  const WebRequestOptions& Options() const { return options_; }

  // --- The backend's side ---------------------------------------------------------------------------
  // `expected` is -1 while the size is unknown.
  void ReportProgress(uint64_t received, int64_t expected);
  // Sets the result, wakes waiters and queues the id. Only the first call counts; false for later ones
  // (a transfer aborted by its requester is already finished when the worker notices).
  bool Finish(WebResult result);
  bool AbortRequested() const { return abort_.load(std::memory_order_acquire); }

  // --- The requester's side -------------------------------------------------------------------------
  void RequestAbort() { abort_.store(true, std::memory_order_release); }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // Blocks until finished; a negative timeout waits without limit. True when finished.
  bool WaitFinished(double timeoutSeconds);
  uint64_t BytesReceived() const { return received_.load(std::memory_order_relaxed); }
  int64_t BytesExpected() const { return expected_.load(std::memory_order_relaxed); }
  // Moves the result out; call once, after Finished().
  WebResult TakeResult();

 private:
  const uint64_t id_;
  const std::string url_;
  const WebRequestOptions options_;
  const std::shared_ptr<WebCompletionQueue> queue_;
  std::atomic<bool> abort_{false};
  std::atomic<bool> finished_{false};
  std::atomic<uint64_t> received_{0};
  std::atomic<int64_t> expected_{-1};
  std::mutex mutex_;
  std::condition_variable finishedChanged_;
  WebResult result_;
};

}  // namespace Engine
