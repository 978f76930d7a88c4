#pragma once
// Whole-file helpers. Read and write failures go to the engine's exception log and give none or false.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kavra::Core {

class FileMgr {
 public:
  // Whether a file (not a directory) exists at path.
  static bool HasFile(const std::filesystem::path& path);

  // Deletes the file at path if there is one, then the directory at path with everything below it if
  // there is one. Only paths strictly inside the writable data folder (Engine::Application) are
  // touched; anything else, or everything while that folder is unset, is refused with an error line.
  // File-system failures throw Engine::Exception of type System.IO.IOException.
  static void Delete(const std::filesystem::path& path);

  // The whole file, or none when it cannot be read completely.
  static std::optional<std::vector<uint8_t>> FileToByte(const std::filesystem::path& path);
  // Creates or truncates the file and writes all bytes; false on failure.
  static bool ByteToFile(std::span<const uint8_t> bytes, const std::filesystem::path& path);
};

}  // namespace Kavra::Core
