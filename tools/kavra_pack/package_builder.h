#pragma once
// Builds a content package from a source folder: the bundle files (XOR-encrypted with the package key when
// one is given), "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" and "VersionLogs.txt", written to
// OUT/PACKAGE as the device expects a shipped package folder, and with a signing key the version log's
// detached signature "VersionLogs.txt.sig". The package folder is replaced as a whole,
// and only once every bundle has been built, so a failed build leaves the previous one in place.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Kavra::Pack {

struct PackOptions {
  std::filesystem::path source;  // holds pack.json and the assets
  std::filesystem::path output;  // the shipped content folder; the package goes to output/package
  std::string package;
  std::optional<std::filesystem::path> config;    // default: source/pack.json
  std::string key;                                // the package key; empty: not encrypted
  std::optional<int32_t> version;                 // default: pack.json's, else 1
  std::optional<std::string> buildTime;           // default: the local time now
  std::optional<std::filesystem::path> assembly;  // plain "HotUpdateScripts" assembly
  std::string assemblyKey;
  std::optional<std::filesystem::path> symbols;  // its debug symbols
  // Ed25519 private key (see version_log_signer.h): "VersionLogs.txt.sig" is written next to the log.
  std::optional<std::filesystem::path> signKey;
};

struct BuiltBundle {
  std::string name;  // as the logs list it
  int64_t size = 0;
  uint32_t crc = 0;  // CRC-32/MPEG-2 of the stored bytes
  size_t entries = 0;
};

struct PackResult {
  std::filesystem::path packageFolder;
  std::vector<BuiltBundle> bundles;
};

// Throws PackError.
PackResult BuildPackage(const PackOptions& options);

}  // namespace Kavra::Pack
