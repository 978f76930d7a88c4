#pragma once
// Loop time for tests: a manual monotonic clock whose waits end only when the test advances past them.
//
// Advance walks from wait to wait: it moves the clock to the earliest due wait, releases it, and lets every
// loop thread run until each is waiting again before it looks for the next one. So a loop that polls every
// 200 ms polls every 200 ms of manual time, and when Advance returns all loops are parked at a known point.
// A loop that does not park again within a few seconds of real time fails the test with a clear message.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/net/loop_time.h"

namespace Kavra::Net::Testing {

class ManualLoopTime final : public LoopTime {
 public:
  double Now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  void Wait(int ms, const std::atomic<bool>& stop) override {
    std::unique_lock lock(mutex_);
    Waiter waiter{now_ + ms / 1000.0, &stop};
    if (stop) return;
    waiters_.push_back(&waiter);
    --running_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return waiter.released; });
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
  }

  void Wake() override {
    std::lock_guard lock(mutex_);
    for (Waiter* w : waiters_) {
      if (!w->released && w->stop->load()) Release(*w);
    }
    changed_.notify_all();
  }

  void LoopStarting() override {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  void LoopEnded() override {
    std::lock_guard lock(mutex_);
    --running_;
    changed_.notify_all();
  }

  // Runs the loops through `seconds` of manual time.
  void Advance(double seconds) {
    std::unique_lock lock(mutex_);
    const double target = now_ + seconds;
    SettleLocked(lock);
    for (;;) {
      Waiter* next = nullptr;
      for (Waiter* w : waiters_) {
        if (!w->released && (!next || w->due < next->due)) next = w;
      }
      if (!next || next->due > target) break;
      now_ = std::max(now_, next->due);
      for (Waiter* w : waiters_) {
        if (!w->released && w->due <= now_) Release(*w);
      }
      changed_.notify_all();
      SettleLocked(lock);
    }
    now_ = target;
  }

  // Waits until every loop thread is parked in a wait (or has ended).
  void Settle() {
    std::unique_lock lock(mutex_);
    SettleLocked(lock);
  }

 private:
  struct Waiter {
    double due;
    const std::atomic<bool>* stop;
    bool released = false;
  };

  void Release(Waiter& w) {
    w.released = true;
    ++running_;
  }

  void SettleLocked(std::unique_lock<std::mutex>& lock) {
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return running_ == 0; })) {
      throw std::runtime_error("the socket's background loops did not come back to a wait within 10 s");
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  double now_ = 1000;
  int running_ = 0;
  std::vector<Waiter*> waiters_;
};

}  // namespace Kavra::Net::Testing
