#pragma once
// ThreadScheduler: delayed actions on the main thread or the thread pool, each with an awaitable slot.
// ThreadMgr (core/thread_mgr.h) is the process's one scheduler behind static calls; tests make their own.
//
//   Initialize / Stop        registers / removes the per-frame drain as a task of LifeCycleMgr
//   Activate / Deactivate    the drain runs only while active; queued actions wait meanwhile
//   QueueOnMainThread        runs an action in a later drain, on the main thread
//   QueueOnOtherThread       starts an action in a later drain, on the thread pool
//   GetIndex / SetCompleted  the slots themselves
//   Purge                    drops what a domain being unloaded still has queued or waiting (hot reload)
//
// Timing: an action is due at the game time of the last drain (CurTime) plus its delay, in scaled seconds of
// game time, as 32-bit floats; each drain first reads the game time, then takes out every action found due,
// keeping queue order, and puts the others back. A delay of 0 therefore runs in the next drain, never during
// the queue call.
//
// Completion: the queued action runs, then its slot completes, whether the action returned or threw. A
// throwing action is logged to the engine's exception log (as every action failure is) and its slot keeps
// the failure, which GetResult rethrows to the awaiter. Continuations run on the thread that completed the
// slot: the main thread for main-thread actions, a pool thread for the others.
//
// Queue calls, GetIndex, SetCompleted and the awaiters may be used from any thread; Initialize, Activate,
// Deactivate, Stop, Drain and Purge belong to the main thread.

#include <atomic>
#include <chrono>
#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/awaiter_slots.h"
#include "core/guid.h"
#include "core/owned_action.h"
#include "core/thread_task_awaiter.h"

namespace Kavra::Core {

class ThreadPool;

// A delayed action: due time in seconds of game time, the action, whether it runs on the main thread, and the
// slot its completion ends.
struct DelayedQueueItem {
  float Time = 0;
  OwnedAction Action;
  bool MainThread = true;
  AwaiterSlots::Use Slot;
};

class ThreadScheduler {
 public:
  static constexpr int32_t MaxSize = AwaiterSlots::Size;

  // Pool actions run on `pool` (the process's shared pool when null, started with the first pool action).
  explicit ThreadScheduler(std::shared_ptr<ThreadPool> pool = nullptr);
  // Removes the drain from the dispatcher and waits for this scheduler's pool actions to end.
  // @warning Main thread; not from one of its own pool actions.
  ~ThreadScheduler();
  ThreadScheduler(const ThreadScheduler&) = delete;
  ThreadScheduler& operator=(const ThreadScheduler&) = delete;

  // Registers the drain with LifeCycleMgr::AddUpdateTask(action, condition), the condition being "active",
  // keeps its GUID, then activates. A drain registered by an earlier Initialize is removed first, so there is
  // never more than one. Throws Engine::Exception (System.InvalidOperationException) when no dispatcher exists.
  void Initialize();
  void Activate() { active_.store(true, std::memory_order_relaxed); }
  void Deactivate() { active_.store(false, std::memory_order_relaxed); }
  bool IsActive() const { return active_.load(std::memory_order_relaxed); }
  // Removes the drain from the dispatcher (LifeCycleMgr::RemoveUpdateItem with its GUID). Queued actions and
  // taken slots stay.
  void Stop();
  // The drain's task GUID; empty before Initialize.
  Guid UpdateTaskId() const { return updateTaskId_; }

  // Takes a slot and queues `action` (which may be empty) to run on the main thread `time` seconds of game
  // time after the last drain (a NaN delay counts as 0). Throws Engine::Exception "ThreadMgr:
  // ThreadTaskAwaiter is full!" when every slot is taken; nothing is queued then.
  ThreadTaskAwaiter QueueOnMainThread(OwnedAction action, float time = 0) {
    return Queue(std::move(action), time, true);
  }
  // The same, the action being action(p).
  template <typename F, typename T>
  requires std::invocable<F&, T&> ThreadTaskAwaiter QueueOnMainThread(F action, T p, float time = 0) {
    return Queue(Bind(std::move(action), std::move(p)), time, true);
  }
  // As QueueOnMainThread, the action being started on the thread pool.
  ThreadTaskAwaiter QueueOnOtherThread(OwnedAction action, float time = 0) {
    return Queue(std::move(action), time, false);
  }
  template <typename F, typename T>
  requires std::invocable<F&, T&> ThreadTaskAwaiter QueueOnOtherThread(F action, T p, float time = 0) {
    return Queue(Bind(std::move(action), std::move(p)), time, false);
  }

  // Takes the lowest free slot (see QueueOnMainThread for the full case).
  int32_t GetIndex() { return slots_.Take().index; }
  // Completes the use of slot `index` in flight: nothing for an index outside 0..MaxSize-1 or a free slot.
  void SetCompleted(int32_t index) { slots_.Complete(index); }

  // The per-frame drain (what the dispatcher task runs). Nothing when called from inside a drain.
  // @warning Main thread.
  void Drain();

  // Drops, without running them, the queued actions and the stored continuations of `owner`, and its pool
  // actions not started yet; the slots of dropped actions complete with System.OperationCanceledException
  // (continuations of other owners still run). Returns how many actions were dropped. A null owner (native
  // work) drops nothing.
  std::size_t Purge(WorkOwner owner);

  // Waits until every pool action this scheduler started has ended (or was dropped); false when `bound`
  // passed first.
  bool WaitForPoolActions(std::chrono::milliseconds bound);

  // Game time of the last drain; 0 before the first.
  float CurTime() const { return curTime_.load(std::memory_order_relaxed); }
  // Actions waiting in the queue.
  std::size_t QueuedCount() const;
  AwaiterSlots& Slots() { return slots_; }

 private:
  template <typename F, typename T>
  static OwnedAction Bind(F action, T p) {
    return OwnedAction([action = std::move(action), p = std::move(p)]() mutable { action(p); });
  }
  ThreadTaskAwaiter Queue(OwnedAction action, float time, bool mainThread);
  // Runs the item's action and completes its slot.
  void Run(DelayedQueueItem& item);
  void StartOnPool(DelayedQueueItem item);
  ThreadPool& Pool();
  void Cancel(DelayedQueueItem& item);

  AwaiterSlots slots_;
  std::atomic<bool> active_{false};
  std::atomic<float> curTime_{0};
  Guid updateTaskId_;
  bool draining_ = false;

  mutable std::mutex queueMutex_;
  std::vector<DelayedQueueItem> delayed_;     // first in, first out
  std::vector<DelayedQueueItem> curActions_;  // reused by each drain

  std::shared_ptr<ThreadPool> pool_;
  std::mutex poolMutex_;
  std::condition_variable poolIdle_;
  std::size_t poolRunning_ = 0;  // this scheduler's pool actions submitted and not yet ended
};

}  // namespace Kavra::Core
