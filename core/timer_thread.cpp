/*
 * Runs one background loop that takes due timers from a sorted list under the mutex and completes
 * them with the mutex released. Add, SetClock and Wake change state under that mutex, set woken_
 * and notify, which makes a sleeping loop read its clock again.
 */
#include "core/timer_thread.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/guarded_work.h"
#include "core/worker_scope.h"

namespace Kavra::Core {

TimerThread::TimerThread(std::shared_ptr<const Engine::Clock> clock) : clock_(std::move(clock)) {}

// Setting stopping_ under the mutex keeps the loop from missing it between testing its condition
// and going to sleep. A batch already being completed is finished before the join returns.
TimerThread::~TimerThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TimerThread::Add(Timer timer) {
  {
    std::lock_guard lock(mutex_);
    timers_.Add(std::move(timer));
    woken_ = true;
    // Checked under the mutex so that concurrent first calls start only one thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_all();
}

void TimerThread::SetClock(std::shared_ptr<const Engine::Clock> clock) {
  {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
    woken_ = true;
  }
  wake_.notify_all();
}

double TimerThread::Now() const {
  std::shared_ptr<const Engine::Clock> clock;
  {
    std::lock_guard lock(mutex_);
    clock = clock_;
  }
  return clock->Now();
}

void TimerThread::Wake() {
  {
    std::lock_guard lock(mutex_);
    if (timers_.Empty()) return;
    woken_ = true;
  }
  wake_.notify_all();
}

std::size_t TimerThread::Purge(WorkOwner owner) {
  std::vector<Timer> dropped;
  {
    std::lock_guard lock(mutex_);
    timers_.Take(owner, dropped);
  }
  return dropped.size();  // released here, on the purging thread
}

std::size_t TimerThread::Pending() const {
  std::lock_guard lock(mutex_);
  return timers_.Size();
}

void TimerThread::Loop() {
  WorkerScope::Holder scope;
  std::vector<Timer> due;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (timers_.Empty()) {
      wake_.wait(lock, [this] { return stopping_ || !timers_.Empty(); });
      continue;
    }
    std::shared_ptr<const Engine::Clock> clock = clock_;
    // Cleared before unlocking: a wake that arrives during the clock read sets it again, and the
    // wait below then ends at once.
    woken_ = false;
    lock.unlock();
    const double now = clock->Now();
    lock.lock();
    timers_.TakeDue(now, due);
    if (due.empty()) {
      // Capped, so that a far-off timer never turns into an unrepresentable wait.
      const double wait = std::clamp(*timers_.NextDue() - now, 0.0, 3600.0);
      wake_.wait_for(lock, std::chrono::duration<double>(wait), [this] { return stopping_ || woken_; });
      continue;
    }
    // Released so that a completion can itself start a delay, which locks this mutex in Add.
    lock.unlock();
    scope.Ensure();
    for (Timer& timer : due)
      if (timer.done) RunGuarded([&] { timer.done(nullptr); });
    // Destroys the callbacks while still unlocked and empties the vector for the next round.
    due.clear();
    lock.lock();
  }
}

}  // namespace Kavra::Core
