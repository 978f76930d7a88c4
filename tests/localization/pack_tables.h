#pragma once
// Packs phrase tables (asset path → text) with the content builder into the package "Main" of a shipped
// content folder, all in one bundle.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "package_builder.h"

namespace KavraTest {

inline void PackTables(const std::filesystem::path& source, const std::filesystem::path& shipped,
                       const std::map<std::string, std::string>& tables) {
  std::filesystem::remove_all(source);
  auto write = [&](const std::string& path, const std::string& text) {
    std::filesystem::create_directories((source / path).parent_path());
    std::ofstream(source / path, std::ios::binary) << text;
  };
  std::string assets;
  for (const auto& [path, text] : tables) {
    write(path, text);
    assets += std::string(assets.empty() ? "" : ", ") + "\"" + path + "\"";
  }
  write("pack.json", "{\"bundles\": [{\"name\": \"text/tables.ab\", \"assets\": [" + assets + "]}]}");
  Kavra::Pack::PackOptions options;
  options.source = source;
  options.output = shipped;
  options.package = "Main";
  options.buildTime = "2024-06-01 10:00:00";
  Kavra::Pack::BuildPackage(options);
}

}  // namespace KavraTest
