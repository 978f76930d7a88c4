/*
 * Keeps the result of one send and passes it to each continuation, whether that was added before
 * or after completion.
 */
#include "core/net/send_task.h"

namespace Kavra::Net {

bool SendTask::State::IsCompleted() const {
  std::lock_guard lock(mutex_);
  return done_;
}

bool SendTask::State::Result() const {
  std::lock_guard lock(mutex_);
  return result_;
}

void SendTask::State::Complete(bool result) {
  std::vector<std::function<void(bool)>> waiting;
  {
    std::lock_guard lock(mutex_);
    if (done_) return;
    done_ = true;
    result_ = result;
    // Taken out under the lock but run after it, since a continuation may call back into this
    // state.
    waiting.swap(waiting_);
  }
  for (auto& continuation : waiting) continuation(result);
}

void SendTask::State::OnCompleted(std::function<void(bool)> continuation) {
  bool result;
  {
    std::lock_guard lock(mutex_);
    if (!done_) {
      waiting_.push_back(std::move(continuation));
      return;
    }
    result = result_;
  }
  continuation(result);
}

}  // namespace Kavra::Net
