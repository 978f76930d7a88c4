#include "content/file_store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <string_view>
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
  bool write = false;  // `bytes` go to `part` first
  std::vector<uint8_t> bytes;
};

// The files handed over and not yet placed, and the installed pool. Two jobs may be out at once: one
// writing the bodies handed over in memory, one flushing and renaming what is on disk, so the next files
// are written while a batch waits for the storage.
struct FileStores {
  std::mutex mutex;
  std::condition_variable idle;
  size_t running = 0;              // handed over, `done` not yet run
  std::vector<Placement> toWrite;  // for the writing job
  std::vector<Placement> toPlace;  // for the placing job
  // A job is queued or running; it takes its list until that is empty.
  bool writerOut = false;
  bool placerOut = false;
  std::atomic<size_t> bytesWaiting{0};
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

constexpr const char* kGivenUp = "the store was given up";

bool GivenUp(Placement& placement) {
  if (!placement.dropped || !placement.dropped()) return false;
  Fail(placement, kGivenUp);
  return true;
}

// A body given up before it was written leaves the temporary alone: the name may be a later run's by now.
bool GivenUpUnwritten(Placement& placement) {
  if (!placement.dropped || !placement.dropped()) return false;
  if (placement.error.empty()) placement.error = kGivenUp;
  return true;
}

// In the words of a body streamed to its file, so that a failed write reads the same whatever the body's size.
std::string BodyFileError(std::string_view step, const std::filesystem::path& part, const std::string& error) {
  const std::string quoted = "\"" + part.string() + "\": ";
  return (step == "cannot create" ? "cannot create the body file " : "cannot write the body to ") + quoted + error;
}

// Writes the bodies still in memory; one given up or failed by then is not written.
void WriteParts(std::vector<Placement>& batch) {
  for (Placement& placement : batch) {
    if (!placement.write) continue;
    const size_t size = placement.bytes.size();
    try {
      if (placement.error.empty() && !GivenUpUnwritten(placement)) {
        const char* step = "";
        if (const std::string error = WriteWholeFile(placement.part, placement.bytes, &step); !error.empty())
          Fail(placement, BodyFileError(step, placement.part, error));
      }
    } catch (const std::exception& e) {
      Fail(placement, e.what());
    }
    std::vector<uint8_t>().swap(placement.bytes);
    placement.write = false;
    Stores().bytesWaiting -= size;
  }
}

void PlaceBatch(std::vector<Placement>& batch) {
  std::vector<std::filesystem::path> parts;
  for (const Placement& placement : batch)
    if (placement.error.empty()) parts.push_back(placement.part);
  const std::vector<std::string> flushed = FlushFiles(parts);
  std::map<std::filesystem::path, std::vector<Placement*>> folders;
  size_t next = 0;  // in `flushed`
  for (Placement& placement : batch) {
    if (!placement.error.empty()) continue;
    const std::string& flushError = flushed[next++];
    if (GivenUp(placement)) continue;
    if (!flushError.empty()) {
      Fail(placement, "cannot flush \"" + placement.part.string() + "\": " + flushError);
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

// Places a batch of files on disk (or failed) and runs their callbacks.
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

void Submit(const FileStorePool& pool, void (*run)()) {
  if (pool) {
    pool(run);
    return;
  }
  Kavra::Core::ThreadPool::Job job;
  job.run = run;
  job.cancel = run;  // a pool that drops the job leaves the files to the thread that drops it
  Kavra::Core::ThreadPool::Shared().Submit(std::move(job));
}

// Takes `list` until it is empty, then clears `out`.
template <class Work>
void Drain(std::vector<Placement> FileStores::*list, bool FileStores::*out, Work work) {
  FileStores& stores = Stores();
  for (;;) {
    std::vector<Placement> batch;
    {
      std::lock_guard lock(stores.mutex);
      if ((stores.*list).empty()) {
        stores.*out = false;
        return;
      }
      batch.swap(stores.*list);
    }
    work(batch);
  }
}

void RunPlacements() { Drain(&FileStores::toPlace, &FileStores::placerOut, PlaceTaken); }

// Written (or failed) files go on to the placing job.
void ToPlace(std::vector<Placement>& batch) {
  FileStores& stores = Stores();
  FileStorePool pool;
  {
    std::lock_guard lock(stores.mutex);
    for (Placement& placement : batch) stores.toPlace.push_back(std::move(placement));
    if (stores.placerOut) return;
    stores.placerOut = true;
    pool = stores.pool;
  }
  Submit(pool, &RunPlacements);
}

void RunWrites() {
  Drain(&FileStores::toWrite, &FileStores::writerOut, [](std::vector<Placement>& batch) {
    WriteParts(batch);
    ToPlace(batch);
  });
}

void HandOver(Placement placement) {
  FileStores& stores = Stores();
  FileStorePool pool;
  const bool write = placement.write;
  {
    std::lock_guard lock(stores.mutex);
    ++stores.running;
    bool& out = write ? stores.writerOut : stores.placerOut;
    if (write) stores.bytesWaiting += placement.bytes.size();
    (write ? stores.toWrite : stores.toPlace).push_back(std::move(placement));
    if (out) return;  // the job out takes it with the others
    out = true;
    pool = stores.pool;
  }
  Submit(pool, write ? &RunWrites : &RunPlacements);
}

}  // namespace

void SetFileStorePool(FileStorePool pool) {
  std::lock_guard lock(Stores().mutex);
  Stores().pool = std::move(pool);
}

void PlaceFileOnPool(std::filesystem::path part, std::filesystem::path target, std::function<bool()> dropped,
                     std::function<void(const std::string& error)> done) {
  HandOver({std::move(part), std::move(target), std::move(dropped), std::move(done), {}, false, {}});
}

void WriteFileOnPool(std::vector<uint8_t> bytes, std::filesystem::path part, std::filesystem::path target,
                     std::function<bool()> dropped, std::function<void(const std::string& error)> done) {
  HandOver({std::move(part), std::move(target), std::move(dropped), std::move(done), {}, true, std::move(bytes)});
}

size_t FileStoreBytesWaiting() { return Stores().bytesWaiting.load(); }

void PlaceWaitingFilesHere() {
  std::vector<Placement> writes, batch;
  {
    std::lock_guard lock(Stores().mutex);
    writes.swap(Stores().toWrite);
    batch.swap(Stores().toPlace);
  }
  WriteParts(writes);
  for (Placement& placement : writes) batch.push_back(std::move(placement));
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
