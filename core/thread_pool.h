#pragma once
// A small fixed pool of worker threads for work that must leave the main thread (ThreadMgr's actions
// queued for another thread).
//
//   ThreadPool::Shared()   the process's pool: started at first use, never destroyed
//   Submit                 runs a job on some worker, first in first out
//   Purge                  takes back the jobs of one owner that have not started (hot reload)
//
// Each worker holds a WorkerScope (core/worker_scope.h) from before its first job to its end, so jobs
// that call managed code run on attached threads. An exception escaping a job is logged to the engine's
// exception log and the worker goes on.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/owned_action.h"

namespace Kavra::Core {

class ThreadPool {
 public:
  struct Job {
    // Runs on a worker.
    std::function<void()> run;
    // Runs instead of `run` on the thread that drops the job (Purge, destruction); may be empty.
    std::function<void()> cancel;
    WorkOwner owner = nullptr;
  };

  // Starts `threads` workers (at least 1).
  explicit ThreadPool(unsigned threads);
  // Cancels the jobs that have not started, waits for the running ones and joins the workers.
  // @warning Not from one of this pool's own jobs.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The process's pool: between 2 and 4 workers after the machine's core count.
  static ThreadPool& Shared();

  void Submit(Job job);
  // Removes every job of `owner` that has not started and runs its cancel on the calling thread; returns
  // how many. Jobs of that owner already running go on.
  std::size_t Purge(WorkOwner owner);

  unsigned ThreadCount() const { return static_cast<unsigned>(workers_.size()); }
  // Whether the calling thread is one of this pool's workers.
  bool IsWorkerThread() const;

 private:
  void WorkerLoop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace Kavra::Core
