#include "content/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

namespace Vessa {

namespace {

constexpr size_t kNameLimit = 255;
// Threads that flush beside the caller, one for each this many files of a batch, at most three.
constexpr size_t kFlushHelpers = 3;
constexpr size_t kFilesPerFlushHelper = 16;

// strerror's text without its shared buffer: flushes run on helper threads.
std::string ErrorText(int error) { return std::generic_category().message(error); }

}  // namespace

std::string FlushFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrorText(errno);
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot flush a folder; the rename is then as durable as they make it.
  if (error != 0 && error != EINVAL && error != EROFS) return ErrorText(error);
  return {};
}

std::vector<std::string> FlushFiles(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> errors(paths.size());
  std::vector<int> fds(paths.size(), -1);
  for (size_t i = 0; i < paths.size(); ++i) {
    fds[i] = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
    if (fds[i] < 0) {
      errors[i] = ErrorText(errno);
      continue;
    }
    // Only a hint: the fsync below is what makes the file durable.
    ::sync_file_range(fds[i], 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  // Each fsync waits for the device by itself; a few threads let those waits overlap.
  std::atomic<size_t> next{0};
  const auto flush = [&] {
    for (size_t i; (i = next++) < paths.size();) {
      if (fds[i] < 0) continue;
      if (::fsync(fds[i]) != 0) errors[i] = ErrorText(errno);
      ::close(fds[i]);
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (size_t h = std::min(kFlushHelpers, paths.size() / kFilesPerFlushHelper); h > 0; --h)
      helpers.emplace_back(flush);
  } catch (const std::system_error&) {
    // Fewer helpers: the calling thread takes what they would have.
  }
  flush();
  for (std::thread& helper : helpers) helper.join();
  return errors;
}

std::string CreateFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const bool created = std::filesystem::create_directory(*it, ec);
    if (ec) return ec.message();
    if (!created) continue;  // made meanwhile by another thread, which flushes its entry
    const std::filesystem::path parent = it->has_parent_path() ? it->parent_path() : std::filesystem::path(".");
    if (std::string error = FlushFile(parent); !error.empty()) return error;
  }
  return {};
}

std::string WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, const char** step) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  const auto failed = [step](const char* what, std::string error) {
    if (step) *step = what;
    return error;
  };
  int fd = ::open(path.c_str(), kFlags, 0644);
  if (fd < 0 && errno == ENOENT) {
    if (std::string error = CreateFolders(path.parent_path()); !error.empty())
      return failed("cannot create", std::move(error));
    fd = ::open(path.c_str(), kFlags, 0644);
  }
  if (fd < 0) return failed("cannot create", ErrorText(errno));
  int error = 0;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  const int closeError = ::close(fd) == 0 ? 0 : errno;
  if (error != 0) return failed("cannot write", ErrorText(error));
  // A close that fails reports data the device did not take, as a flush would.
  if (closeError != 0) return failed("cannot flush", ErrorText(closeError));
  return {};
}

std::filesystem::path PartFileOf(const std::filesystem::path& target) {
  const std::string name = target.filename().string();
  if (name.size() + kPartSuffix.size() <= kNameLimit) {
    std::filesystem::path part = target;
    part += kPartSuffix;
    return part;
  }
  // FNV-1a of the whole name: two long names of one folder fetched at once get different temporaries.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : name) hash = (hash ^ c) * 0x100000001b3ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return target.parent_path() / (std::string(".long-") + hex + std::string(kPartSuffix));
}

int RemoveStaleParts(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return 0;
  std::vector<std::filesystem::path> stale;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().filename().string().ends_with(kPartSuffix)) stale.push_back(it->path());
  }
  int removed = 0;
  for (const auto& path : stale)
    if (std::filesystem::remove(path, ec)) ++removed;
  return removed;
}

}  // namespace Vessa
