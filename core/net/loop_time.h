#pragma once
// The time of the event socket's background loops: a monotonic clock and waits that end early when the
// loops are told to stop. The host uses SteadyLoopTime; tests use a manual one that releases waits as they
// advance it, so every loop step happens at a known point.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Kavra::Net {

class LoopTime {
 public:
  virtual ~LoopTime() = default;
  // Seconds on a monotonic scale; safe on any thread.
  virtual double Now() const = 0;
  // Waits `ms` milliseconds, or less: until `stop` is true and Wake has been called since it was set.
  virtual void Wait(int ms, const std::atomic<bool>& stop) = 0;
  // Has every wait check its stop flag again.
  virtual void Wake() = 0;
  // A loop thread is about to be started (called on the thread that starts it) and one has ended.
  virtual void LoopStarting() {}
  virtual void LoopEnded() {}
};

class SteadyLoopTime final : public LoopTime {
 public:
  double Now() const override;
  void Wait(int ms, const std::atomic<bool>& stop) override;
  void Wake() override;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
};

}  // namespace Kavra::Net
