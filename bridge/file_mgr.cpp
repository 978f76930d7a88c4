/*
 * Tests, deletes, reads and writes whole files, turning system errors into the exception types
 * managed code expects. Reading and writing work on a raw descriptor owned by a guard; each
 * failure is thrown inside the function and caught at its end, where it is logged and becomes none
 * or false. Deleting first checks the resolved path against the writable data folder and lets its
 * exceptions reach the caller.
 */
#include "bridge/file_mgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/log.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "engine/log.h"

namespace fs = std::filesystem;

namespace Kavra::Core {
namespace {

// The error the runtime gives for a failed file call.
Engine::Exception FileError(int error, const fs::path& path) {
  std::error_code ec;
  // If the path cannot be made absolute, the message quotes it as given instead of failing while
  // reporting another failure.
  const fs::path full = fs::absolute(path, ec);
  const std::string quoted = "'" + (ec ? path : full).string() + "'";
  switch (error) {
    case ENOENT:
      // ENOENT stands for a missing file as well as a missing directory, so the parent decides
      // which is reported. A bare name such as "a.txt" has an empty parent, and "." is tested in
      // its place.
      if (!fs::is_directory(path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec))
        return Engine::Exception("System.IO.DirectoryNotFoundException",
                                 "Could not find a part of the path " + quoted + ".");
      return Engine::Exception("System.IO.FileNotFoundException", "Could not find file " + quoted + ".");
    case EACCES:
    case EPERM:
    case EISDIR:
      return Engine::Exception("System.UnauthorizedAccessException", "Access to the path " + quoted + " is denied.");
    default: return Engine::Exception("System.IO.IOException", std::string(std::strerror(error)) + " : " + quoted);
  }
}

// Closes the descriptor on every road out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Hands over ownership: fd_ becomes -1, so the destructor closes nothing.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Whether target lies strictly below root, after resolving ".", ".." and the links that exist.
bool Inside(const fs::path& target, const fs::path& root) {
  const auto resolve = [](const fs::path& p) -> std::optional<fs::path> {
    std::error_code ec;
    fs::path full = fs::absolute(p, ec);
    if (ec) return std::nullopt;
    // The weak form accepts a path whose last parts do not exist: the existing front is resolved
    // and the rest only normalised.
    full = fs::weakly_canonical(full, ec);
    if (ec) return std::nullopt;
    return full;
  };
  const auto resolvedTarget = resolve(target);
  const auto resolvedRoot = resolve(root);
  if (!resolvedTarget || !resolvedRoot) return false;
  const fs::path& t = *resolvedTarget;
  const fs::path& r = *resolvedRoot;
  auto ti = t.begin();
  // Compares whole path components, not characters: "/data/app2" is not below "/data/app",
  // although the text starts the same.
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++ti) {
    if (ri->empty()) continue;  // a trailing separator
    if (ti == t.end() || *ti != *ri) return false;
  }
  // Something must remain after the root's components. For root "/data/app", the target
  // "/data/app/x" leaves "x" and passes, while "/data/app/" leaves only an empty part and is
  // refused.
  for (; ti != t.end(); ++ti)
    if (!ti->empty()) return true;
  return false;
}

}  // namespace

bool FileMgr::HasFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void FileMgr::Delete(const fs::path& path) {
  const fs::path root = Engine::Application::WritableDataFolder();
  if (root.empty() || !Inside(path, root)) {
    Log::PrintError("FileMgr.Delete refused outside the writable data folder: " + path.string());
    return;
  }
  try {
    // Links are removed themselves, never followed.
    const fs::file_status status = fs::symlink_status(path);
    // A path that does not exist matches neither branch, so deleting it is a quiet success.
    if (fs::is_directory(status))
      fs::remove_all(path);
    else if (fs::exists(status))
      fs::remove(path);
  } catch (const fs::filesystem_error& e) {
    throw Engine::Exception("System.IO.IOException", e.what());
  }
}

std::optional<std::vector<uint8_t>> FileMgr::FileToByte(const fs::path& path) {
  try {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw FileError(errno, path);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) throw FileError(errno, path);
    // Opening a directory for reading succeeds, so it has to be refused here. The check asks the
    // open descriptor and therefore concerns the very file that is read below.
    if (S_ISDIR(info.st_mode)) throw FileError(EISDIR, path);
    // An empty file skips the loop and gives an empty vector, which is distinct from none.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    // Read until the length seen at opening is filled; a file that ends early is an error, never a
    // silently shorter result.
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A read may return less than asked: with 10 bytes wanted and 4 received, the next call asks
      // for 6 at offset 4.
      const ssize_t got = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
      if (got < 0) {
        if (errno == EINTR) continue;
        throw FileError(errno, path);
      }
      if (got == 0)
        throw Engine::Exception("System.IO.EndOfStreamException", "Unable to read beyond the end of the stream.");
      done += static_cast<std::size_t>(got);
    }
    return bytes;
  } catch (...) {
    Engine::Debug::LogException(Engine::Exception::FromCurrent());
    return std::nullopt;
  }
}

bool FileMgr::ByteToFile(std::span<const uint8_t> bytes, const fs::path& path) {
  try {
    // The old contents are gone once this succeeds, so a later false does not mean the file is
    // unchanged.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.Get() < 0) throw FileError(errno, path);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        throw FileError(errno, path);
      }
      done += static_cast<std::size_t>(put);
    }
    // Closed by hand because close can report a write error that the destructor would drop.
    // Release comes first, so the descriptor is not closed again when the error is thrown.
    if (::close(fd.Release()) != 0) throw FileError(errno, path);
    return true;
  } catch (...) {
    Engine::Debug::LogException(Engine::Exception::FromCurrent());
    return false;
  }
}

}  // namespace Kavra::Core
