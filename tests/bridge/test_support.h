#pragma once
// Small helpers shared by the bridge tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/exception.h"
#include "engine/log.h"

namespace KavraTest {

// The engine exception f throws; a test failure when it throws none.
template <typename F>
Engine::Exception Thrown(F&& f) {
  try {
    f();
  } catch (const Engine::Exception& e) {
    return e;
  }
  ADD_FAILURE() << "expected an Engine::Exception";
  return Engine::Exception("(none)", "(none)");
}

inline int CountContaining(const Engine::CaptureLogHandler& log, std::string_view fragment) {
  const auto texts = log.Texts();
  return static_cast<int>(
      std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(fragment) != std::string::npos; }));
}

}  // namespace KavraTest

#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace KavraTest {

// A fresh folder under the system's temporary folder, removed with everything in it at scope end.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("kavra-bridge-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace KavraTest
