#pragma once
// The player's boot road: the runtime host with the facade assemblies, the framework's internal calls, the
// boot and update components, and the deployment settings of the application.
//
// app.json "settings" read here (all optional):
//   "facades"      folder of the facade assemblies, relative to the application folder (default "Managed")
//   "loadMode"     "Develop", "Local" or "Build": the update component's load mode unless the start scene
//                  sets one (default Develop); --mode on the command line overrides both
//   "gameScene"    the scene the update component loads when its scene gives none
//   "fallbackKey"  the decrypting stream's fallback key (at least 16 characters)
//   "versionLogPublicKey"  the Ed25519 public key (base64 or hexadecimal) that must sign the content
//                  server's version logs; without it they are taken unverified
//   "download"     limits of the update's transfers, each optional: {"stallSeconds": 30,
//                  "minBytesPerSecond": 4096, "deadlineSeconds": 60, "deadlineBytesPerSecond": 65536,
//                  "maxLogBytes": 67108864} (see AssetComponentConfig)
// --server URL on the command line overrides the update component's content server.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/asset_load_mode.h"
#include "player/app_manifest.h"
#include "player/player_options.h"

namespace Player {

struct BootSettings {
  std::filesystem::path facadeFolder;
  std::optional<Vessa::AssetLoadMode> mode;        // the application's default
  std::optional<Vessa::AssetLoadMode> forcedMode;  // --mode
  std::optional<std::string> gameScene;
  std::optional<std::string> fallbackKey;
  std::optional<std::string> server;  // --server
  std::optional<std::string> versionLogPublicKey;
  nlohmann::json download = nlohmann::json::object();
  bool debug = false;  // "debug": the debug hooks into the game's singletons
};

// Throws std::invalid_argument for a bad --mode, std::runtime_error for bad settings.
BootSettings ReadBootSettings(const AppManifest& manifest, const PlayerOptions& options);

// Sets the update's transfer limits from the "download" settings; std::runtime_error for a bad value.
void ApplyDownloadLimits(const nlohmann::json& download);

// Starts the runtime and connects the boot road; call once, before the start scene loads.
void StartBoot(const BootSettings& settings);
// Unloads the game's domains; call after the last frame.
void StopBoot();

}  // namespace Player
