/*
 * Carries the outcome of a web transfer from the thread that finishes it to the thread that asked
 * for it. Finish() applies the body options, stores the result under the mutex, wakes the threads
 * blocked in WaitFinished() and then pushes the id onto the completion queue, if there is one. The
 * requester waits or polls for the finished flag and then moves the result out once with
 * TakeResult().
 */
#include "engine/web_transfer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

namespace Engine {

void WebCompletionQueue::Push(uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    ids_.push_back(id);
  }
  // Notified after the lock is released, so a woken waiter does not run straight into a held
  // mutex.
  changed_.notify_all();
}

std::vector<uint64_t> WebCompletionQueue::TakeAll() {
  std::lock_guard lock(mutex_);
  std::vector<uint64_t> taken;
  // The swap empties the queue in one step: an id pushed later belongs to the next call, and none
  // is handed out twice.
  taken.swap(ids_);
  return taken;
}

bool WebCompletionQueue::WaitNonEmpty(double timeoutSeconds) {
  std::unique_lock lock(mutex_);
  // Rechecked on each wake-up, which covers spurious ones and ids that another thread took first.
  // The ids stay queued.
  auto ready = [&] { return !ids_.empty(); };
  if (timeoutSeconds < 0) {
    changed_.wait(lock, ready);
    return true;
  }
  return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), ready);
}

void WebCompletionQueue::Clear() {
  std::lock_guard lock(mutex_);
  ids_.clear();
}

WebTransfer::WebTransfer(uint64_t id, std::string url, WebRequestOptions options,
                         std::shared_ptr<WebCompletionQueue> queue)
    : id_(id), url_(std::move(url)), options_(std::move(options)), queue_(std::move(queue)) {}

void WebTransfer::ReportProgress(uint64_t received, int64_t expected) {
  // The counters are stored separately and relaxed, so a reader may briefly pair a new received
  // count with an old expected one.
  received_.store(received, std::memory_order_relaxed);
  expected_.store(expected, std::memory_order_relaxed);
}

namespace {

// What a backend that keeps bodies in memory leaves to the transfer: the length limit and the body file.
void ApplyBodyOptions(const WebRequestOptions& options, WebResult& result) {
  // A failed result keeps its body, such as a server's error page, and a streamed body is already
  // in its file.
  if (!result.Ok() || result.bodyInFile) return;
  if (options.maxBodyBytes >= 0 && static_cast<int64_t>(result.bytes.size()) > options.maxBodyBytes) {
    result.error = BodyTooLongError(options.maxBodyBytes);
    result.bytes.clear();
    return;
  }
  if (options.bodyFile.empty()) return;
  std::FILE* file = std::fopen(options.bodyFile.c_str(), "wb");
  // An empty body skips the write but still leaves an empty file behind.
  bool written = file != nullptr && (result.bytes.empty() || std::fwrite(result.bytes.data(), 1, result.bytes.size(),
                                                                         file) == result.bytes.size());
  const int error = errno;
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    result.error = "cannot write the body to \"" + options.bodyFile + "\": " + std::strerror(error);
    result.bodyFileFailed = true;
  }
  result.bytes.clear();
  result.bodyInFile = written;
}

}  // namespace

bool WebTransfer::Finish(WebResult result) {
  const bool streamed = result.bodyInFile;
  // Measured before the body options run, because they clear the bytes once the body is in a file
  // or over the limit.
  const uint64_t size = result.bytes.size();
  // Runs outside the lock so that file writing does not hold up waiters; the early check spares a
  // transfer that has already ended from touching the file.
  if (!finished_.load(std::memory_order_acquire)) ApplyBodyOptions(options_, result);
  {
    std::lock_guard lock(mutex_);
    // This check under the lock decides which call wins when two threads finish at once.
    if (finished_.load(std::memory_order_relaxed)) return false;
    if (!streamed) received_.store(size, std::memory_order_relaxed);
    // A successful transfer of unknown size takes what it received as its total: 500 bytes
    // received turns -1 into 500.
    if (expected_.load(std::memory_order_relaxed) < 0 && result.Ok())
      expected_.store(static_cast<int64_t>(received_.load(std::memory_order_relaxed)), std::memory_order_relaxed);
    result_ = std::move(result);
    // Set under the mutex so that a waiter cannot miss it between testing the flag and going to
    // sleep.
    finished_.store(true, std::memory_order_release);
  }
  finishedChanged_.notify_all();
  if (queue_) queue_->Push(id_);
  return true;
}

bool WebTransfer::WaitFinished(double timeoutSeconds) {
  std::unique_lock lock(mutex_);
  auto done = [&] { return finished_.load(std::memory_order_relaxed); };
  if (timeoutSeconds < 0) {
    finishedChanged_.wait(lock, done);
    return true;
  }
  return finishedChanged_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), done);
}

WebResult WebTransfer::TakeResult() {
  std::lock_guard lock(mutex_);
  return std::move(result_);
}

}  // namespace Engine
