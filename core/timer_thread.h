#pragma once
// The thread that completes the delays started off the main thread.
//
// It sleeps until the earliest timer is due on its clock, or until woken: by a new timer, a new clock, or
// Wake() (TimeMgr's frame pump calls it, so a clock that jumps, such as a test's manual clock, is re-read at
// least once per frame). Timers complete on this thread, in due order; a throwing completion is logged. The
// thread starts with the first timer and holds a WorkerScope (core/worker_scope.h) from its first completion
// to its end.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "core/timer_list.h"
#include "engine/clock.h"

namespace Kavra::Core {

class TimerThread {
 public:
  explicit TimerThread(std::shared_ptr<const Engine::Clock> clock);
  // Drops the timers left without completing them and joins the thread.
  ~TimerThread();
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

  // `timer.due` is on this thread's clock (Now()).
  void Add(Timer timer);
  void SetClock(std::shared_ptr<const Engine::Clock> clock);
  double Now() const;
  void Wake();
  // Removes the timers of `owner` without completing them; returns how many.
  std::size_t Purge(WorkOwner owner);
  std::size_t Pending() const;

 private:
  void Loop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<const Engine::Clock> clock_;
  TimerList timers_;
  bool woken_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace Kavra::Core
