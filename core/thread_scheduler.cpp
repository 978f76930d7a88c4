/*
 * Holds delayed actions in a queue, and once per frame moves the due ones out and runs them or
 * hands them to the pool. Queue takes an awaiter slot for each action; Run or Cancel later
 * completes that slot, so an awaiter is resumed even when its action was dropped. queueMutex_
 * guards the waiting items, poolMutex_ the count of pool actions that the destructor waits on.
 */
#include "core/thread_scheduler.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/guarded_work.h"
#include "core/life_cycle.h"
#include "core/thread_pool.h"
#include "engine/exception.h"
#include "engine/game_time.h"

namespace Kavra::Core {

namespace {

std::exception_ptr Cancelled() {
  return std::make_exception_ptr(Engine::Exception("System.OperationCanceledException",
                                                   "ThreadMgr: the queued action was dropped before it ran."));
}

}  // namespace

ThreadScheduler::ThreadScheduler(std::shared_ptr<ThreadPool> pool) : pool_(std::move(pool)) {
  curActions_.reserve(100);
}

// The aliasing constructor with an empty owner yields a non-null pointer that owns nothing, so
// releasing pool_ never deletes the shared pool.
ThreadPool& ThreadScheduler::Pool() {
  // The shared pool starts with the first action that needs it, not with the scheduler.
  if (!pool_) pool_ = std::shared_ptr<ThreadPool>(std::shared_ptr<ThreadPool>(), &ThreadPool::Shared());
  return *pool_;
}

ThreadScheduler::~ThreadScheduler() {
  // The dispatcher starts no further drain after this; the wait below is needed because pool jobs
  // capture this.
  Stop();
  std::unique_lock lock(poolMutex_);
  poolIdle_.wait(lock, [this] { return poolRunning_ == 0; });
}

void ThreadScheduler::Initialize() {
  LifeCycleMgr* dispatcher = LifeCycleMgr::Instance();
  if (!dispatcher) throw Engine::Exception::InvalidOperation("ThreadMgr: LifeCycleMgr has not been initialized.");
  if (!updateTaskId_.IsEmpty()) dispatcher->RemoveUpdateItem(updateTaskId_);
  updateTaskId_ = dispatcher->AddUpdateTask(
      LifeCycleAction([](void* self) { static_cast<ThreadScheduler*>(self)->Drain(); }, this),
      LifeCycleCondition([](void* self) { return static_cast<ThreadScheduler*>(self)->IsActive(); }, this));
  Activate();
}

void ThreadScheduler::Stop() {
  if (updateTaskId_.IsEmpty()) return;
  if (LifeCycleMgr* dispatcher = LifeCycleMgr::Instance()) dispatcher->RemoveUpdateItem(updateTaskId_);
}

ThreadTaskAwaiter ThreadScheduler::Queue(OwnedAction action, float time, bool mainThread) {
  if (std::isnan(time)) time = 0;  // NaN would never come due and hold its slot for good
  const AwaiterSlots::Use slot = slots_.Take();
  // With the last drain at 10.0, a delay of 0.5 gives a due time of 10.5: a drain at 10.4 leaves
  // the item, one at 10.5 takes it.
  DelayedQueueItem item{CurTime() + time, std::move(action), mainThread, slot};
  {
    std::lock_guard lock(queueMutex_);
    delayed_.push_back(std::move(item));
  }
  return ThreadTaskAwaiter(slots_, slot);
}

std::size_t ThreadScheduler::QueuedCount() const {
  std::lock_guard lock(queueMutex_);
  return delayed_.size();
}

void ThreadScheduler::Drain() {
  // A nested drain would change curActions_ while the outer one is iterating over it.
  if (draining_) return;
  draining_ = true;
  struct Done {
    ThreadScheduler& self;
    ~Done() {
      self.curActions_.clear();
      self.draining_ = false;
    }
  } done{*this};
  const float now = Engine::Time::GameTime();
  curTime_.store(now, std::memory_order_relaxed);
  {
    // One pass over the items queued so far: the due ones leave in queue order, the others keep theirs.
    // In place, so a steady frame allocates nothing.
    std::lock_guard lock(queueMutex_);
    // For due times 1, 3, 2, 4 and now = 2, items 1 and 2 leave, 3 moves to index 0 and 4 to index
    // 1, and the resize cuts the rest. The index test avoids moving an item onto itself.
    size_t kept = 0;
    for (size_t i = 0; i < delayed_.size(); ++i) {
      if (delayed_[i].Time <= now)
        curActions_.push_back(std::move(delayed_[i]));
      else if (kept++ != i)
        delayed_[kept - 1] = std::move(delayed_[i]);
    }
    delayed_.resize(kept);
  }
  // curActions_ is not touched by what runs here: queue calls only append to delayed_.
  for (DelayedQueueItem& item : curActions_) {
    if (item.MainThread)
      Run(item);
    else
      StartOnPool(std::move(item));
  }
}

void ThreadScheduler::Run(DelayedQueueItem& item) {
  std::exception_ptr failure;
  if (item.Action.action) {
    try {
      item.Action.action();
    } catch (...) {
      failure = std::current_exception();
      LogWorkFailure();
    }
  }
  const WorkOwner owner = item.Action.owner;
  item.Action.action = nullptr;  // what the action holds goes before its awaiter resumes
  slots_.Complete(item.Slot, std::move(failure), owner);
}

void ThreadScheduler::StartOnPool(DelayedQueueItem item) {
  {
    std::lock_guard lock(poolMutex_);
    // Counted before Submit, since a worker may finish the action before Submit returns.
    ++poolRunning_;
  }
  // std::function needs copyable captures, and run and cancel must reach the same item, hence the
  // shared pointer.
  auto shared = std::make_shared<DelayedQueueItem>(std::move(item));
  auto ended = [this] {
    // Notifying under the lock keeps the destructor from returning, and destroying poolIdle_,
    // while the call is still in progress.
    std::lock_guard lock(poolMutex_);
    if (--poolRunning_ == 0) poolIdle_.notify_all();
  };
  const WorkOwner owner = shared->Action.owner;
  Pool().Submit({[this, shared, ended] {
                   Run(*shared);
                   ended();
                 },
                 [this, shared, ended] {
                   Cancel(*shared);
                   ended();
                 },
                 owner});
}

void ThreadScheduler::Cancel(DelayedQueueItem& item) {
  item.Action.action = nullptr;
  slots_.Complete(item.Slot, Cancelled(), nullptr);
}

bool ThreadScheduler::WaitForPoolActions(std::chrono::milliseconds bound) {
  std::unique_lock lock(poolMutex_);
  return poolIdle_.wait_for(lock, bound, [this] { return poolRunning_ == 0; });
}

std::size_t ThreadScheduler::Purge(WorkOwner owner) {
  if (!owner) return 0;  // native work is never dropped
  // Cleared first, so completing the dropped slots below cannot resume a continuation of the owner
  // that is going away.
  slots_.PurgeContinuations(owner);
  slots_.PurgeFailures(owner);
  std::vector<DelayedQueueItem> dropped;
  {
    std::lock_guard lock(queueMutex_);
    auto kept = std::stable_partition(delayed_.begin(), delayed_.end(),
                                      [owner](const DelayedQueueItem& item) { return item.Action.owner != owner; });
    std::move(kept, delayed_.end(), std::back_inserter(dropped));
    delayed_.erase(kept, delayed_.end());
  }
  // Outside queueMutex_, because a resumed continuation may queue new work and take that mutex
  // again.
  for (DelayedQueueItem& item : dropped) Cancel(item);
  return dropped.size() + (pool_ ? pool_->Purge(owner) : 0);
}

}  // namespace Kavra::Core
