#pragma once
// "pack.json": what the content builder packs out of a source folder.
//
//   { "version": 3,                                   optional; the package version (--version overrides; 1)
//     "bundles": [                                    in the order they are listed in the logs
//       { "name": "scenes/game.ab",                   bundle file in the package folder ("/" or "\" between folders)
//         "role": "file",                             "file" (default), "depend" or "group"
//         "key": "...",                               depend: its key (default: the name); group: the path
//                                                     fragment its assets share (required)
//         "assets": [ "Assets/HotUpdateResources/Scene/Game.scene.json",
//                     { "path": "Assets/...", "name": "...", "kind": "bytes" } ],
//         "depends": [ "common.ab" ] } ],             other bundles of the pack that must be loaded with it
//     "shaders": [ "Assets/HotUpdateResources/Shader/Outline.shader",
//                  { "path": "...", "name": "TextEffect/Text2DOutline" } ] }
//
// An asset's path is relative to the source folder and is also its name in the bundle unless "name" says
// otherwise. Its kind comes from "kind" ("text", "bytes", "scene", "template", "shader") or from the path:
// ".scene.json" scene, ".template.json" / ".prefab.json" template, ".shader" shader, ".bytes" bytes, common
// text extensions text, anything else bytes. Shaders go to the package's shader bundle.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle_format.h"

namespace Kavra::Pack {

// Every failure of the builder: a message for the user.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class BundleRole { File, Depend, Group };

struct AssetSpec {
  std::string path;  // in the source folder
  std::string name;  // in the bundle
  Engine::AssetKind kind = Engine::AssetKind::Bytes;
};

struct BundleSpec {
  std::string name;
  BundleRole role = BundleRole::File;
  std::string key;  // depend and group bundles
  std::vector<AssetSpec> assets;
  std::vector<std::string> depends;
};

struct PackConfig {
  std::optional<int32_t> version;
  std::vector<BundleSpec> bundles;
  std::vector<AssetSpec> shaders;
};

// Throws PackError naming the first thing wrong.
PackConfig ParsePackConfig(std::string_view jsonText);
Engine::AssetKind KindFromPath(std::string_view path);

}  // namespace Kavra::Pack
