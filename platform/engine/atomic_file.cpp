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
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw IoError(path, "cannot create", errno);
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw IoError(path, "cannot write", error);
    }
    written += static_cast<size_t>(n);
  }
  int syncError = ::fsync(fd) == 0 ? 0 : errno;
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
}

}  // namespace Engine
