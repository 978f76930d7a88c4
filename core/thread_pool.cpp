/*
 * Runs queued jobs on a fixed set of threads that sleep on one condition variable. Submit, Purge
 * and the workers share jobs_ under mutex_, while run and cancel callbacks are called with the
 * lock released, so they may call Submit or Purge themselves. A job leaves the queue once, and so
 * gets either its run or its cancel.
 */
#include "core/thread_pool.h"

#include <algorithm>

#include "core/guarded_work.h"
#include "core/worker_scope.h"

namespace Kavra::Core {

ThreadPool::ThreadPool(unsigned threads) {
  threads = std::max(1u, threads);
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Emptying the queue here lets each worker leave after its current job instead of working
    // through the backlog.
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  for (Job& job : dropped)
    if (job.cancel) RunGuarded(job.cancel);
  for (std::thread& worker : workers_) worker.join();
}

// A machine reporting 16 cores gets 4 workers; a report of 0, meaning unknown, gives 2.
ThreadPool& ThreadPool::Shared() {
  // Never destroyed: jobs may still be running when the process exits, and must not find their pool gone.
  static ThreadPool* const pool = new ThreadPool(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
  return *pool;
}

void ThreadPool::Submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

std::size_t ThreadPool::Purge(WorkOwner owner) {
  std::vector<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    // Stable, so the jobs of other owners keep their first in, first out order.
    auto keep = std::stable_partition(jobs_.begin(), jobs_.end(), [owner](const Job& j) { return j.owner != owner; });
    std::move(keep, jobs_.end(), std::back_inserter(dropped));
    jobs_.erase(keep, jobs_.end());
  }
  for (Job& job : dropped)
    if (job.cancel) RunGuarded(job.cancel);
  return dropped.size();
}

bool ThreadPool::IsWorkerThread() const {
  const auto self = std::this_thread::get_id();
  return std::any_of(workers_.begin(), workers_.end(), [self](const std::thread& t) { return t.get_id() == self; });
}

void ThreadPool::WorkerLoop() {
  WorkerScope::Holder scope;  // declared first: released last, as the thread ends
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, nothing left
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    scope.Ensure();
    if (job.run) RunGuarded(job.run);
  }
}

}  // namespace Kavra::Core
