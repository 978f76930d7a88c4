#pragma once
// A real-time clock that advances only when told: with --frames every frame lasts exactly one frame interval
// of real time too, so real-time delays finish after the same frames on every run. Safe to read from any
// thread (the delay timer thread reads it).

#include <atomic>

#include "engine/clock.h"

namespace Player {

class SteppedClock final : public Engine::Clock {
 public:
  double Now() const override { return now_.load(std::memory_order_acquire); }
  void Advance(double seconds) { now_.store(Now() + seconds, std::memory_order_release); }

 private:
  std::atomic<double> now_{0};
};

}  // namespace Player
