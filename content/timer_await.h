#pragma once
// The bundle manager's awaitable delays, in seconds of scaled game time, advanced by AssetComponent::Tick.
// A delay completes in the first tick at which the summed frame times since it was asked reach its time
// (one of 0 or less in the next tick); delays asked while a tick completes others are first served in the
// next tick. Idle timers are kept for reuse. Main thread only.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "content/load_task.h"

namespace Vessa {

class TimerAwait {
 public:
  void Init(float time, SignalSource task);
  // Takes dt off the remaining time; at 0 or below completes the delay and returns true.
  bool CalcSubTime(float time);
  float RemainingTime() const { return remainingTime_; }

 private:
  float remainingTime_ = 0;
  std::optional<SignalSource> task_;  // none while idle
};

class TimeAwaitHelper {
 public:
  static SignalTask AwaitTime(float time);

  // One tick of the running delays (AssetComponent::Tick calls it).
  static void Tick(float dt);
  static size_t RunningCount() { return timerAwaitQueue_.size(); }
  static size_t IdleCount() { return timerFactoryQueue_.size(); }
  // Drops every delay without completing it.
  static void Reset();

 private:
  friend class TimerAwait;
  static inline std::deque<std::shared_ptr<TimerAwait>> timerAwaitQueue_;
  static inline std::deque<std::shared_ptr<TimerAwait>> timerFactoryQueue_;
};

}  // namespace Vessa
