#pragma once
// TimeMgr.Delay: the framework's awaitable delay in milliseconds of real time.
//
//   Delay(ms)                 a DelayTask (core/delay_task.h) that completes once `ms` have passed
//   Delay(ms, done, owner)    the same with a completion callback (what the managed facade uses)
//   Pump()                    completes the main thread's delays that are due
//   SetClock                  the real-time clock the delays are measured on
//   Purge(owner)              hot reload: drops the delays of a domain being unloaded
//
// Where a delay completes: started on the main thread (core/main_thread.h), it completes on the main thread
// in the first Pump at which `ms` have passed, and never inside the Delay call, so a caller awaiting on the
// main thread resumes on the main thread in a later frame; started on any other thread, it completes on the
// timer thread (core/timer_thread.h). A delay below 0 ms completes at once with
// System.ArgumentOutOfRangeException, carried by the task (or passed to `done`), never thrown.
//
// Pumping: a first delay on the main thread creates the scene object "TimeMgr", kept across scene loads,
// whose per-frame call runs Pump once per frame. A host whose frame loop calls Pump itself may do so as
// well; a second Pump in a frame completes only what has become due since.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

#include "core/delay_task.h"
#include "core/owned_action.h"
#include "engine/clock.h"

namespace Kavra::Core {

class TimeMgr {
 public:
  static DelayTask Delay(int delayInMs);
  // `done` runs once, with null on time or with the failure; from `owner`'s code (Purge drops it).
  static void Delay(int delayInMs, std::function<void(std::exception_ptr)> done, WorkOwner owner = nullptr);

  // Completes the main thread's delays that are due, in due order; delays started meanwhile wait for a
  // later pump. Also has the timer thread read its clock again. Nothing off the main thread.
  static void Pump();

  // The clock delays are measured on; null restores the default, a steady clock. Delays already started
  // keep their due times, read on the new clock from then on.
  // @warning The clock is read on the timer thread too: it must be safe to read from any thread.
  static void SetClock(std::shared_ptr<const Engine::Clock> clock);

  // Drops, without completing them, the delays of `owner`; returns how many. Nothing for a null owner.
  static std::size_t Purge(WorkOwner owner);

  static std::size_t PendingOnMainThread();
  static std::size_t PendingOnTimerThread();
};

}  // namespace Kavra::Core
