/*
 * Completes a delay once and hands its continuations over under the state's mutex, so each is
 * either queued before completion or refused and run by its caller.
 */
#include "core/delay_task.h"

#include "core/guarded_work.h"

namespace Kavra::Core {

void DelayTask::State::Complete(std::exception_ptr failure) {
  std::vector<OwnedAction> waiting;
  {
    std::lock_guard lock(mutex_);
    if (done_.load(std::memory_order_relaxed)) return;
    failure_ = std::move(failure);
    done_.store(true, std::memory_order_release);
    // Swapped out so that they run without the lock; a continuation that calls GetResult on this
    // task locks the same mutex.
    waiting.swap(waiting_);
  }
  for (OwnedAction& c : waiting)
    if (c.action) RunGuarded(c.action);
}

bool DelayTask::State::TryOnCompleted(OwnedAction& continuation) {
  std::lock_guard lock(mutex_);
  if (done_.load(std::memory_order_relaxed)) return false;
  waiting_.push_back(std::move(continuation));
  return true;
}

void DelayTask::State::GetResult() const {
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    failure = failure_;
  }
  if (failure) std::rethrow_exception(failure);
}

void DelayTask::OnCompleted(OwnedAction continuation) const {
  if (state_ && state_->TryOnCompleted(continuation)) return;
  if (continuation.action) RunGuarded(continuation.action);
}

}  // namespace Kavra::Core
