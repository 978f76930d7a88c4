/*
 * Fills a temporary file through POSIX calls so that each stage can be checked, then swaps it into
 * place. A failed write, flush or rename removes the temporary before throwing, and all errors
 * name the target rather than the temporary.
 */
#include "engine/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/exception.h"

namespace Engine {
namespace {

Exception IoError(const std::filesystem::path& path, const char* what, int error) {
  return Exception("System.IO.IOException", std::string(what) + " '" + path.string() + "': " + std::strerror(error));
}

}  // namespace

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
  // The process id keeps two processes apart and the counter keeps calls within one process apart,
  // so writers of the same path never share a temporary: in process 42 "save.json" first becomes
  // "save.json.tmp42-0".
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw IoError(path, "cannot create", errno);
  size_t written = 0;
  // write() may take fewer bytes than asked, so the loop resumes after those taken; empty input
  // skips it and leaves an empty file.
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close() and unlink() may overwrite errno.
      int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw IoError(path, "cannot write", error);
    }
    written += static_cast<size_t>(n);
  }
  int syncError = ::fsync(fd) == 0 ? 0 : errno;
  // Closed even after a failed flush, so the descriptor does not leak; the flush error is then the
  // one reported.
  int closeError = ::close(fd) == 0 ? 0 : errno;
  if (syncError || closeError) {
    int error = syncError ? syncError : closeError;
    ::unlink(temp.c_str());
    throw IoError(path, "cannot flush", error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    throw IoError(path, "cannot replace", error);
  }
  // The rename is durable only once the folder is flushed too; a file system that cannot flush a folder
  // makes it as durable as it can.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    const int error = ::fsync(dir) == 0 ? 0 : errno;
    ::close(dir);
    if (error != 0 && error != EINVAL && error != EROFS) throw IoError(path, "cannot flush the folder of", error);
  }
}

}  // namespace Engine
