/*
 * Completes awaitable delays by counting frame time down. A delay takes an idle timer or a new
 * one, waits in the running queue, and its timer moves to the idle queue once its time is used up;
 * both queues are static and shared by all callers.
 */
#include "content/timer_await.h"

#include <utility>

namespace Vessa {

void TimerAwait::Init(float time, SignalSource task) {
  remainingTime_ = time;
  task_ = std::move(task);
}

bool TimerAwait::CalcSubTime(float time) {
  remainingTime_ -= time;
  if (remainingTime_ > 0) return false;
  // Taken out before the waiting code runs: that code may ask for a new delay at once.
  std::optional<SignalSource> task = std::move(task_);
  task_.reset();
  remainingTime_ = 0;
  if (task) task->SetResult({});
  return true;
}

SignalTask TimeAwaitHelper::AwaitTime(float time) {
  std::shared_ptr<TimerAwait> timer;
  if (!timerFactoryQueue_.empty()) {
    timer = std::move(timerFactoryQueue_.front());
    timerFactoryQueue_.pop_front();
  } else {
    timer = std::make_shared<TimerAwait>();
  }
  SignalSource task;
  timer->Init(time, task);
  timerAwaitQueue_.push_back(timer);
  return task.Task();
}

void TimeAwaitHelper::Tick(float dt) {
  // The count is taken up front, so delays queued behind the present ones wait for the next tick;
  // the emptiness test covers a Reset made by completed code.
  for (size_t n = timerAwaitQueue_.size(); n > 0 && !timerAwaitQueue_.empty(); --n) {
    std::shared_ptr<TimerAwait> timer = std::move(timerAwaitQueue_.front());
    timerAwaitQueue_.pop_front();
    if (timer->CalcSubTime(dt))
      timerFactoryQueue_.push_back(std::move(timer));
    else
      timerAwaitQueue_.push_back(std::move(timer));
  }
}

void TimeAwaitHelper::Reset() {
  timerAwaitQueue_.clear();
  timerFactoryQueue_.clear();
}

}  // namespace Vessa
