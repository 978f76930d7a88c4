#include "core/net/loop_time.h"

#include <chrono>

namespace Kavra::Net {

double SteadyLoopTime::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyLoopTime::Wait(int ms, const std::atomic<bool>& stop) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [&] { return stop.load(); });
}

void SteadyLoopTime::Wake() {
  // Taking the lock orders the caller's stop flag before any waiter's check.
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

}  // namespace Kavra::Net
