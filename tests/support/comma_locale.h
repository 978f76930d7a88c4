#pragma once
// Switches the C locale to one whose decimal separator is ",", for tests that prove text is culture-free.
// Uses an installed German locale, or compiles one once into a shared temporary folder (glibc reads
// LOCPATH on every setlocale). Restores the previous locale on destruction.

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Engine {

class ScopedCommaLocale {
 public:
  ScopedCommaLocale() {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    saved_ = previous ? previous : "C";
    active_ = TrySet() || (Compile() && TrySet());
    if (!active_) ADD_FAILURE() << "no comma-decimal locale: install glibc's locales package (localedef)";
  }
  ~ScopedCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  ScopedCommaLocale(const ScopedCommaLocale&) = delete;
  ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

  bool Active() const { return active_; }

 private:
  static std::filesystem::path Folder() { return std::filesystem::temp_directory_path() / "kavra-test-locales"; }

  static bool TrySet() {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
      if (!std::filesystem::exists(Folder() / "de_DE.UTF-8")) return false;
      ::setenv("LOCPATH", Folder().c_str(), 1);
      if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) return false;
    }
    return std::localeconv()->decimal_point[0] == ',';
  }

  // Builds the locale in a private folder and renames it into place, so parallel test processes never
  // see half a locale.
  static bool Compile() {
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    std::filesystem::path staging = Folder() / ("staging-" + std::to_string(::getpid()));
    std::string command = "localedef -i de_DE -f UTF-8 '" + staging.string() + "' >/dev/null 2>&1";
    int rc = std::system(command.c_str());
    if (rc != 0 && !std::filesystem::exists(staging / "LC_NUMERIC")) return false;  // warnings give rc 1
    std::filesystem::rename(staging, Folder() / "de_DE.UTF-8", ec);
    std::filesystem::remove_all(staging, ec);  // lost the race: another process installed it first
    return std::filesystem::exists(Folder() / "de_DE.UTF-8");
  }

  std::string saved_;
  bool active_ = false;
};

}  // namespace Engine
