#pragma once
// Local-file GETs: the whole file read in chunks on a worker thread of its own, so that a large file
// never holds up network transfers, with progress and an early stop when the request is aborted.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/web_transfer.h"

namespace Engine {

// Reads the file at `path` on the calling thread, reporting progress on `transfer`. A missing or
// unreadable file, or a folder, gives an error naming the path; the response code is always 0. When the
// literal path does not exist and holds "%XX" escapes, the unescaped path is tried too.
WebResult ReadLocalFile(const std::string& path, WebTransfer& transfer);

class LocalFileReader {
 public:
  LocalFileReader() = default;
  // Stops the worker; reads not yet begun finish as aborted.
  ~LocalFileReader();
  LocalFileReader(const LocalFileReader&) = delete;
  LocalFileReader& operator=(const LocalFileReader&) = delete;

  // Queues a read; reads run one after the other, in the order queued. The worker starts with the first.
  void Read(std::shared_ptr<WebTransfer> transfer, std::string path);
  // Stops the worker (joins it); later reads finish at once with an error.
  void Shutdown();

 private:
  void Run();

  struct Job {
    std::shared_ptr<WebTransfer> transfer;
    std::string path;
  };
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::thread worker_;
  bool stopping_ = false;
};

}  // namespace Engine
