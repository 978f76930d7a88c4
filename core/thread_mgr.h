#pragma once
// ThreadMgr: the framework's delayed actions with awaitable slots, as static calls on the process's one
// ThreadScheduler (core/thread_scheduler.h says what each call does).
//
//   Initialize / Activate / Deactivate / Stop
//   QueueOnMainThread(action, time = 0)       QueueOnMainThread(action, p, time = 0)
//   QueueOnOtherThread(action, time = 0)      QueueOnOtherThread(action, p, time = 0)
//   GetIndex / SetCompleted / MaxSize
//   Purge(owner)                              hot reload, before a domain unloads
//
// The scheduler lives from its first use to the end of the process; Stop leaves its queue and slots as they
// are, and a later Initialize registers the drain again.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/owned_action.h"
#include "core/thread_scheduler.h"
#include "core/thread_task_awaiter.h"

namespace Kavra::Core {

class ThreadMgr {
 public:
  static constexpr int32_t MaxSize = ThreadScheduler::MaxSize;

  // The process's scheduler; never destroyed.
  static ThreadScheduler& Scheduler();

  static void Initialize() { Scheduler().Initialize(); }
  static void Activate() { Scheduler().Activate(); }
  static void Deactivate() { Scheduler().Deactivate(); }
  static void Stop() { Scheduler().Stop(); }

  static ThreadTaskAwaiter QueueOnMainThread(OwnedAction action, float time = 0) {
    return Scheduler().QueueOnMainThread(std::move(action), time);
  }
  template <typename F, typename T>
  requires std::invocable<F&, T&>
  static ThreadTaskAwaiter QueueOnMainThread(F action, T p, float time = 0) {
    return Scheduler().QueueOnMainThread(std::move(action), std::move(p), time);
  }
  static ThreadTaskAwaiter QueueOnOtherThread(OwnedAction action, float time = 0) {
    return Scheduler().QueueOnOtherThread(std::move(action), time);
  }
  template <typename F, typename T>
  requires std::invocable<F&, T&>
  static ThreadTaskAwaiter QueueOnOtherThread(F action, T p, float time = 0) {
    return Scheduler().QueueOnOtherThread(std::move(action), std::move(p), time);
  }

  static int32_t GetIndex() { return Scheduler().GetIndex(); }
  static void SetCompleted(int32_t index) { Scheduler().SetCompleted(index); }

  static std::size_t Purge(WorkOwner owner) { return Scheduler().Purge(owner); }
};

}  // namespace Kavra::Core
