#pragma once
// A hand-stepped clock that other threads may read while the test advances it (the timer thread does).

#include <atomic>

#include "engine/clock.h"

namespace KavraTest {

class SharedManualClock final : public Engine::Clock {
 public:
  explicit SharedManualClock(double start = 10.0) : now_(start) {}
  double Now() const override { return now_.load(); }
  void Advance(double seconds) { now_.store(now_.load() + seconds); }

 private:
  std::atomic<double> now_;
};

}  // namespace KavraTest
