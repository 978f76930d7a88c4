#pragma once
// An application folder: "app.json" names the build scenes and the application's settings.
//
//   { "name": "Demo", "version": "1.0.0", "targetFrameRate": 60,
//     "buildScenes": ["Scenes/Start.scene.json", …],      index 0 is the start scene
//     "content": "Content",                                the shipped content folder, relative
//     "settings": { … } }                                  deployment settings for later layers

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Player {

struct AppManifest {
  std::filesystem::path folder;
  std::string name;
  std::string version = "1.0";
  int targetFrameRate = 60;
  std::vector<std::string> buildScenes;
  std::filesystem::path contentFolder;
  nlohmann::json settings = nlohmann::json::object();
};

// Throws std::runtime_error with a message for the user when the folder or its manifest is missing or
// malformed, or a build scene does not exist.
AppManifest ReadAppManifest(const std::filesystem::path& folder);

}  // namespace Player
