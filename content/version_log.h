#pragma once
// "VersionLogs.txt": what a package holds, one per package on the server, in the shipped folder and (after
// an update) in the writable folder. Lines are separated by "\n" (a "\r" stays part of its line).
//   line 0:     build time | version | package flag
//   lines 1..n: file name | size in bytes | CRC-32 (decimal)
// Blank lines after the header are skipped. Errors raise the typed errors of content_errors.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vessa {

enum class PackageType : int32_t { Normal = 0, Encrypt = 1, Origin = 2 };

struct VersionLogHeader {
  std::string BuildTime;  // free text, shown only in the version warning
  int32_t Version = 0;
  std::optional<PackageType> Type;  // none when the header has only two fields (the device's "INIT|0")

  // The flag of a header that must have one (the server's); IndexError when it is missing.
  PackageType RequireType() const;
};

struct VersionLogFile {
  std::string Name;  // relative to the package folder, "\" between sub-folders
  int64_t Size = 0;
  uint32_t Crc = 0;
};

struct VersionLog {
  VersionLogHeader Header;
  std::vector<VersionLogFile> Files;  // in log order
};

// The text that stands for a version log the device cannot read: version 0, no files.
inline constexpr std::string_view kInitialVersionLog = "INIT|0";

// "origin" exactly is Origin; a boolean text is Encrypt for true and Normal for false; anything else Normal.
PackageType ParsePackageType(std::string_view flag);
// At least two fields (IndexError); the version must parse (FormatError, OverflowError); extra fields ignored.
VersionLogHeader ParseVersionLogHeader(std::string_view line);
// At least three fields (IndexError); size and CRC must parse; extra fields ignored.
VersionLogFile ParseVersionLogFile(std::string_view line);

// Largest file a version log may list (1 TiB): sums of sizes never overflow.
inline constexpr int64_t kMaxFileBytes = int64_t{1} << 40;

// The whole log. Beyond the line rules it refuses, with Engine::Exception (System.ArgumentException), a file
// name listed twice, a name that could leave the package folder or is not a bundle name (see
// package_paths.h), and a size outside 0 to kMaxFileBytes.
VersionLog ParseVersionLog(std::string_view text);

// "origin", "True" or "False".
std::string_view FormatPackageFlag(PackageType type);
std::string FormatVersionLogFile(const VersionLogFile& file);
// Header and file lines joined by "\n", no line break after the last.
std::string FormatVersionLog(const VersionLog& log);

}  // namespace Vessa
