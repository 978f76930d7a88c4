#pragma once
// DelayTask: what TimeMgr::Delay returns; completes once, successfully or with a failure.
//
// It is its own awaiter and works with co_await:
//   co_await TimeMgr::Delay(30);   // on the main thread: resumes on the main thread, in the frame pump
// Continuations run on the thread that completes the task (see TimeMgr), or at once on the calling thread
// when it has completed already. GetResult rethrows the failure the task completed with.

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "core/owned_action.h"

namespace Kavra::Core {

class DelayTask {
 public:
  // The completion state the timers hold.
  class State {
   public:
    bool IsCompleted() const { return done_.load(std::memory_order_acquire); }
    // Completes once and runs the continuations (each guarded: an exception is logged); later calls do nothing.
    void Complete(std::exception_ptr failure = nullptr);
    // False, leaving the continuation untouched, when completed already.
    bool TryOnCompleted(OwnedAction& continuation);
    void GetResult() const;

   private:
    mutable std::mutex mutex_;
    std::atomic<bool> done_{false};
    std::exception_ptr failure_;
    std::vector<OwnedAction> waiting_;
  };

  // A task that has completed successfully.
  DelayTask() = default;
  explicit DelayTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

  DelayTask GetAwaiter() const { return *this; }
  bool IsCompleted() const { return !state_ || state_->IsCompleted(); }
  void OnCompleted(OwnedAction continuation) const;
  void GetResult() const {
    if (state_) state_->GetResult();
  }

  bool await_ready() const { return IsCompleted(); }
  bool await_suspend(std::coroutine_handle<> waiting) const {
    OwnedAction resume([waiting] { waiting.resume(); });
    return state_ && state_->TryOnCompleted(resume);
  }
  void await_resume() const { GetResult(); }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Kavra::Core
