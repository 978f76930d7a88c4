/*
 * Names a folder by prefix, process id and a counter, so objects in one process or in parallel
 * ones do not collide.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at scope end.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace KavraTest {

class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "kavra") {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids come round again, so a killed run may have left this name behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error-code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& part) const { return (path_ / part).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace KavraTest
