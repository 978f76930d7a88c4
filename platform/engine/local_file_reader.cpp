/*
 * Queues file reads for one worker thread, started by the first request, which loads a file in
 * chunks and passes the result to its transfer's Finish. mutex_ guards the queue, the stop flag
 * and the thread handle, and is not held while a file is read. Shutdown sets the flag, joins the
 * worker and finishes what is still queued as aborted.
 */
#include "engine/local_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/web_url.h"

namespace Engine {

namespace {

constexpr size_t kChunkBytes = 1 << 20;

std::string ReadError(const std::string& path, int error) {
  return "Cannot read file " + path + ": " + std::error_code(error, std::generic_category()).message();
}

// A signal can interrupt open with EINTR before anything is opened, so the call is repeated.
int OpenForReading(const std::string& path) {
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

WebResult ReadLocalFile(const std::string& path, WebTransfer& transfer) {
  WebResult result;
  int fd = OpenForReading(path);
  // Saved now because the second attempt may overwrite errno; if both fail, the error names the
  // literal path and its own cause.
  int openError = fd < 0 ? errno : 0;
  if (openError == ENOENT && path.find('%') != std::string::npos) {
    std::string unescaped = PercentDecode(path);
    if (unescaped != path) fd = OpenForReading(unescaped);
  }
  if (fd < 0) {
    result.error = ReadError(path, openError);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    result.error = ReadError(path, S_ISDIR(info.st_mode) ? EISDIR : errno);
    ::close(fd);
    return result;
  }
  // -1 marks an unknown size, as for a pipe, where st_size does not tell how much will come.
  int64_t expected = S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : -1;
  transfer.ReportProgress(0, expected);
  // Sized to the file and one spare byte, so that reaching the end needs no growth; a file that grows
  // while being read still comes out whole.
  std::vector<uint8_t>& bytes = result.bytes;
  bytes.resize(expected >= 0 ? static_cast<size_t>(expected) + 1 : kChunkBytes);
  size_t have = 0;
  for (;;) {
    if (transfer.AbortRequested()) {
      ::close(fd);
      return {std::string(kWebRequestAborted), 0, {}};
    }
    // For a 10-byte file the buffer holds 11: once 10 are read, the next read has room for 1 and
    // returns 0, so no growth happens here.
    if (have == bytes.size()) bytes.resize(have + kChunkBytes);
    size_t room = std::min(kChunkBytes, bytes.size() - have);
    ssize_t n = ::read(fd, bytes.data() + have, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return {ReadError(path, error), 0, {}};
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
    transfer.ReportProgress(have, expected);
  }
  ::close(fd);
  bytes.resize(have);
  return result;
}

LocalFileReader::~LocalFileReader() { Shutdown(); }

void LocalFileReader::Read(std::shared_ptr<WebTransfer> transfer, std::string path) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      jobs_.push_back({std::move(transfer), std::move(path)});
      if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
      wake_.notify_one();
      return;
    }
  }
  transfer->Finish({"The local file reader has shut down", 0, {}});
}

void LocalFileReader::Shutdown() {
  std::thread worker;
  std::deque<Job> left;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Moved out so that the join below runs without the lock, which the worker needs in order to
    // see stopping_ and leave.
    worker.swap(worker_);
    left.swap(jobs_);
  }
  wake_.notify_all();
  // Waits for a read already under way, which stops early only if its own transfer asks for an
  // abort.
  if (worker.joinable()) worker.join();
  std::lock_guard lock(mutex_);
  for (Job& job : jobs_) left.push_back(std::move(job));
  jobs_.clear();
  for (Job& job : left) job.transfer->Finish({std::string(kWebRequestAborted), 0, {}});
}

void LocalFileReader::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over a non-empty queue; Shutdown finishes those jobs.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.transfer->AbortRequested()) continue;
    job.transfer->Finish(ReadLocalFile(job.path, *job.transfer));
  }
}

}  // namespace Engine
