#pragma once
// Moving downloaded files into place, durably, on a worker pool.
//
//   PlaceFileOnPool      flush the finished temporary file, rename it over the target, flush the folder
//   WriteFileOnPool      the same for a body still in memory: the worker writes the temporary file first
//   SetFileStorePool     the pool the work goes to (the core's shared thread pool unless one is installed)
//   FileStoresInFlight   files handed over and not yet placed; WaitForFileStores waits for none
//
// One pool job at a time places every file handed over before it took them, as one batch: the files'
// flushes run together and each folder is flushed once for the batch, so a burst of small files costs a
// few storage commits rather than two per file. Bodies handed over in memory are written by a second job
// meanwhile, which passes them on to the placing one. A file's `done` runs once its folder flush has ended, so
// whatever the caller records after it describes a file that survives a power cut.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Vessa {

// Runs a job once on some worker thread, now or later. Tests install one that queues the jobs and runs
// them when the test says.
using FileStorePool = std::function<void(std::function<void()> job)>;

// Null restores the default pool. Every job handed to a pool must run once: files handed over after a job
// that never runs wait for a caller of PlaceWaitingFilesHere.
void SetFileStorePool(FileStorePool pool);

// The target then holds either its old content or the whole new file, also after a power cut. `done` runs
// on the worker with the error text (empty when placed); a file that cannot be placed is removed, and so is
// one whose `dropped` says true when its turn comes (its caller gave it up).
void PlaceFileOnPool(std::filesystem::path part, std::filesystem::path target, std::function<bool()> dropped,
                     std::function<void(const std::string& error)> done);

// As PlaceFileOnPool, for a file whose bytes are still in memory: the worker writes them to `part` (its
// folder created when missing) before the flush, so the thread handing them over touches no file.
void WriteFileOnPool(std::vector<uint8_t> bytes, std::filesystem::path part, std::filesystem::path target,
                     std::function<bool()> dropped, std::function<void(const std::string& error)> done);
// The bytes handed to WriteFileOnPool that no worker has written yet.
size_t FileStoreBytesWaiting();

// Places the files that no job has taken yet on the calling thread, for a caller about to wait for them
// (a job queued meanwhile then finds nothing to do).
void PlaceWaitingFilesHere();

size_t FileStoresInFlight();
// Blocks until no store is in flight, at most `timeoutSeconds`; true when none is.
bool WaitForFileStores(double timeoutSeconds);

}  // namespace Vessa
