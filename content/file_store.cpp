#include "content/file_store.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "content/durable_file.h"
#include "core/thread_pool.h"

namespace Vessa {

namespace {

struct Placement {
  std::filesystem::path part;
  std::filesystem::path target;
  std::function<bool()> dropped;
  std::function<void(const std::string&)> done;
  std::string error;
};

// The files handed over and not yet placed, and the installed pool.
struct FileStores {
  std::mutex mutex;
  std::condition_variable idle;
  size_t running = 0;              // handed over, `done` not yet run
  std::vector<Placement> waiting;  // for the job
  bool jobOut = false;             // a job is queued or running; it takes `waiting` until it is empty
  FileStorePool pool;
};

FileStores& Stores() {
  static auto* stores = new FileStores();  // worker threads may end after static destruction began
  return *stores;
}

void Fail(Placement& placement, std::string error) {
  if (!placement.error.empty()) return;
  placement.error = std::move(error);
  std::remove(placement.part.c_str());
}

void PlaceBatch(std::vector<Placement>& batch) {
  std::vector<std::filesystem::path> parts;
  for (const Placement& placement : batch) parts.push_back(placement.part);
  const std::vector<std::string> flushed = FlushFiles(parts);
  std::map<std::filesystem::path, std::vector<Placement*>> folders;
  for (size_t i = 0; i < batch.size(); ++i) {
    Placement& placement = batch[i];
    if (placement.dropped && placement.dropped()) {
      Fail(placement, "the store was given up");
      continue;
    }
    if (!flushed[i].empty()) {
      Fail(placement, "cannot flush \"" + placement.part.string() + "\": " + flushed[i]);
      continue;
    }
    std::error_code ec;
    std::filesystem::rename(placement.part, placement.target, ec);
    if (ec) {
      Fail(placement, "cannot replace \"" + placement.target.string() + "\": " + ec.message());
      continue;
    }
    folders[placement.target.parent_path()].push_back(&placement);
  }
  // The renames become durable with their folder's flush.
  for (const auto& [folder, placed] : folders)
    if (const std::string error = FlushFile(folder); !error.empty())
      for (Placement* placement : placed)
        placement->error = "cannot flush the folder of \"" + placement->target.string() + "\": " + error;
}

// Places a batch taken from `waiting` and runs its callbacks.
void PlaceTaken(std::vector<Placement>& batch) {
  FileStores& stores = Stores();
  try {
    PlaceBatch(batch);
  } catch (const std::exception& e) {
    for (Placement& placement : batch) Fail(placement, e.what());
  }
  for (Placement& placement : batch) {
    placement.done(placement.error);
    {
      std::lock_guard lock(stores.mutex);
      --stores.running;
    }
    stores.idle.notify_all();
  }
}

void RunPlacements() {
  FileStores& stores = Stores();
  for (;;) {
    std::vector<Placement> batch;
    {
      std::lock_guard lock(stores.mutex);
      if (stores.waiting.empty()) {
        stores.jobOut = false;
        return;
      }
      batch.swap(stores.waiting);
    }
    PlaceTaken(batch);
  }
}

}  // namespace

void SetFileStorePool(FileStorePool pool) {
  std::lock_guard lock(Stores().mutex);
  Stores().pool = std::move(pool);
}

void PlaceFileOnPool(std::filesystem::path part, std::filesystem::path target, std::function<bool()> dropped,
                     std::function<void(const std::string& error)> done) {
  FileStores& stores = Stores();
  FileStorePool pool;
  {
    std::lock_guard lock(stores.mutex);
    ++stores.running;
    stores.waiting.push_back({std::move(part), std::move(target), std::move(dropped), std::move(done), {}});
    if (stores.jobOut) return;  // the job out takes it with the others
    stores.jobOut = true;
    pool = stores.pool;
  }
  if (pool) {
    pool(&RunPlacements);
    return;
  }
  Kavra::Core::ThreadPool::Job job;
  job.run = &RunPlacements;
  job.cancel = &RunPlacements;  // a pool that drops the job leaves the files to the thread that drops it
  Kavra::Core::ThreadPool::Shared().Submit(std::move(job));
}

void PlaceWaitingFilesHere() {
  std::vector<Placement> batch;
  {
    std::lock_guard lock(Stores().mutex);
    batch.swap(Stores().waiting);
  }
  if (!batch.empty()) PlaceTaken(batch);
}

size_t FileStoresInFlight() {
  std::lock_guard lock(Stores().mutex);
  return Stores().running;
}

bool WaitForFileStores(double timeoutSeconds) {
  FileStores& stores = Stores();
  std::unique_lock lock(stores.mutex);
  return stores.idle.wait_for(lock, std::chrono::duration<double>(std::max(0.0, timeoutSeconds)),
                              [&] { return stores.running == 0; });
}

}  // namespace Vessa
