#pragma once
// From a pack.json to what goes into the package: the bundle files with their entries, and the three load
// logs. Nothing is read or written here; every name and key is checked so that the logs read back as
// written and every asset path resolves to the bundle that holds it.
//
// Logs: each file bundle lists each of its assets in "FileLogs.txt" as <asset|bundle|dependency keys…>;
// each depend bundle is <key|bundle> in "DependLogs.txt"; each group bundle is <key|bundle|dependency
// keys…> in "GroupLogs.txt". A bundle's dependency keys are those of every bundle it depends on, directly
// or through others, in first-reached order; a file bundle is reached through its first asset's path.
// Bundle names are written with "\" between folders, the form the device keeps sub-folders by.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack_config.h"

namespace Kavra::Pack {

inline constexpr std::string_view kAssemblyAssetPath = "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes";
inline constexpr std::string_view kSymbolsAssetPath = "Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes";
// Where the assembly goes when no bundle of the pack lists it.
inline constexpr std::string_view kAssemblyBundleName = "hotupdatescripts";

// Files given on the command line rather than found in the source folder.
struct GeneratedAssets {
  std::optional<std::filesystem::path> assembly;  // the plain assembly, stored AES-encrypted
  std::optional<std::filesystem::path> symbols;   // its debug symbols, stored as they are
};

struct PlannedEntry {
  std::string name;
  Engine::AssetKind kind = Engine::AssetKind::Bytes;
  std::filesystem::path source;
  bool encryptAssembly = false;
};

struct PlannedBundle {
  std::string fileName;      // as the logs list it
  std::string relativePath;  // in the package folder, "/" between folders
  std::string internalName;  // the name inside the bundle file: package/relativePath
  std::vector<PlannedEntry> entries;
};

struct PackagePlan {
  std::vector<PlannedBundle> bundles;  // pack order; the shader bundle last
  std::string fileLogs;
  std::string dependLogs;
  std::string groupLogs;
};

// Throws PackError.
PackagePlan PlanPackage(const PackConfig& config, const std::filesystem::path& sourceFolder, std::string_view package,
                        const GeneratedAssets& generated = {});

}  // namespace Kavra::Pack
