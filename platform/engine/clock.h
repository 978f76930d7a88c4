#pragma once
// The source of real time. The frame loop reads it for real-time waits and the time since start-up;
// tests install a ManualClock and advance it by hand, so nothing depends on the wall clock.

#include <chrono>

namespace Engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds on a monotonic scale; only differences matter.
  virtual double Now() const = 0;
};

// std::chrono::steady_clock; the default.
class SteadyClock final : public Clock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// Stands still until advanced.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 0) : now_(start) {}
  double Now() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }
  void Set(double now) { now_ = now; }

 private:
  double now_;
};

}  // namespace Engine
