/*
 * Reads the deployment settings and then starts the runtime with them. ReadBootSettings merges the
 * manifest's settings with the command line and rejects bad values before anything is started;
 * StartBoot then hands the result to the host, the updater and the component registrations. The
 * download limits take a shorter way: ApplyDownloadLimits writes them straight into the static
 * fields of AssetComponentConfig while the settings are still being read. The exception type
 * carries meaning, since main answers std::invalid_argument with the usage text and other
 * exceptions with a set-up failure.
 */
#include "player/boot.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <thread>

#include "adaptors/register_adaptors.h"
#include "bridge/aes_ecb.h"
#include "bridge/boot_setup.h"
#include "bridge/init_kavra.h"
#include "bridge/k_stream.h"
#include "content/asset_component_config.h"
#include "content/updater.h"
#include "core/net/net_components.h"
#include "game/android/android_sdk_agent.h"
#include "game/debug/battle_out_put.h"
#include "game/debug/log_viewer.h"
#include "game/effects/effect_registration.h"
#include "game/localization/localization_components.h"
#include "game/ui/hot_event_settings.h"
#include "game/ui/k_text.h"
#include "game/util/support_icalls.h"
#include "startup/host_start.h"

namespace Player {

namespace {

// An absent key gives nullopt, so that the updater can tell "not set" from a chosen mode. A value
// that is not a string takes the same path as an unknown word and throws.
std::optional<Vessa::AssetLoadMode> ModeSetting(const nlohmann::json& settings) {
  if (!settings.contains("loadMode")) return std::nullopt;
  const auto& value = settings.at("loadMode");
  auto mode = value.is_string() ? Kavra::Core::Updater::ParseMode(value.get<std::string>()) : std::nullopt;
  if (!mode) throw std::runtime_error("app.json: \"loadMode\" must be \"Develop\", \"Local\" or \"Build\"");
  return mode;
}

}  // namespace

BootSettings ReadBootSettings(const AppManifest& manifest, const PlayerOptions& options) {
  BootSettings settings;
  const nlohmann::json& json = manifest.settings;
  try {
    const std::string facades = json.value("facades", std::string("Managed"));
    const std::filesystem::path normal = std::filesystem::path(facades).lexically_normal();
    // Tested after normalising, so "x/../../y" is caught as "../y". The empty string is tested on
    // its own.
    if (facades.empty() || normal.has_root_path() || normal.empty() || *normal.begin() == "..")
      throw std::runtime_error("app.json: \"facades\" must be a folder inside the application folder");
    settings.facadeFolder = manifest.folder / facades;
    settings.mode = ModeSetting(json);
    if (json.contains("gameScene")) settings.gameScene = json.at("gameScene").get<std::string>();
    if (json.contains("fallbackKey")) settings.fallbackKey = json.at("fallbackKey").get<std::string>();
    if (json.contains("download")) {
      settings.download = json.at("download");
      if (!settings.download.is_object()) throw std::runtime_error("app.json: \"download\" must be an object");
    }
    if (json.contains("versionLogPublicKey"))
      settings.versionLogPublicKey = json.at("versionLogPublicKey").get<std::string>();
    if (json.contains("debug")) settings.debug = json.at("debug").get<bool>();
  } catch (const nlohmann::json::exception& e) {
    // Only wrong JSON types arrive here, such as a number for "gameScene"; the errors thrown above
    // are not JSON exceptions and keep their own text.
    throw std::runtime_error(std::string("app.json settings: ") + e.what());
  }
  // The list is flat, with names at even places and their values right after. For {"--input",
  // "a.txt", "--mode", "Local"} the loop skips place 0 and takes "Local" at place 3. When --mode
  // is given twice, the later one wins.
  for (size_t i = 0; i + 1 < options.extra.size(); i += 2) {
    if (options.extra[i] != "--mode") continue;
    settings.forcedMode = Kavra::Core::Updater::ParseMode(options.extra[i + 1]);
    if (!settings.forcedMode) throw std::invalid_argument("--mode needs Develop, Local or Build");
  }
  settings.server = options.server;
  ApplyDownloadLimits(settings.download);  // checked here, so that a bad value is a bad app folder
  if (settings.fallbackKey && settings.fallbackKey->size() < 16)
    throw std::runtime_error("app.json: \"fallbackKey\" must have at least 16 characters");
  return settings;
}

namespace {

// Overwrites the setting only when the key is present, so an omitted limit keeps its current
// value. T is deduced from the static field and sets the upper bound.
template <class T>
void ReadLimit(const nlohmann::json& download, const char* name, T& setting) {
  if (!download.contains(name)) return;
  const nlohmann::json& value = download.at(name);
  // A fraction such as 30.0 is not an integer to the JSON library and is refused. The comparisons
  // run in int64_t, before narrowing to T: for a 32-bit int, 3000000000 exceeds 2147483647 and
  // throws instead of wrapping. Unsigned values from 2^63 up turn negative in that conversion and
  // fail the first comparison.
  if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > std::numeric_limits<T>::max())
    throw std::runtime_error(std::string("app.json: \"download\".\"") + name +
                             "\" must be a whole number of 0 or more");
  setting = value.get<T>();
}

}  // namespace

// Limits are written one at a time, so those before a bad value have already changed when the
// exception leaves. An empty object changes nothing.
void ApplyDownloadLimits(const nlohmann::json& download) {
  using Vessa::AssetComponentConfig;
  ReadLimit(download, "stallSeconds", AssetComponentConfig::DownLoadStallSeconds);
  ReadLimit(download, "minBytesPerSecond", AssetComponentConfig::DownLoadMinBytesPerSecond);
  ReadLimit(download, "deadlineSeconds", AssetComponentConfig::DownLoadDeadlineSeconds);
  ReadLimit(download, "deadlineBytesPerSecond", AssetComponentConfig::DownLoadDeadlineBytesPerSecond);
  ReadLimit(download, "maxLogBytes", AssetComponentConfig::MaxLogBytes);
}

void StartBoot(const BootSettings& settings) {
  // The assembly's decryption is libcrypto's first use; its set-up runs beside the runtime's start.
  std::jthread cipher(&Kavra::Core::AesEcb::Prepare);
  // The jthread above joins when this function is left, also when this call throws, so the
  // cipher's set-up never outlives StartBoot.
  Kavra::Startup::StartHost(settings.facadeFolder);
  if (settings.fallbackKey) Kavra::Core::KStream::SetFallbackKey(*settings.fallbackKey);
  // The application's default and the command line's mode are passed separately, because a mode
  // set by the start scene ranks between them.
  Kavra::Core::Updater::SetDefaults({settings.mode, settings.gameScene, settings.forcedMode, settings.server});
  // Without a key in the settings, the static field keeps the value it had.
  if (settings.versionLogPublicKey) Vessa::AssetComponentConfig::VersionLogPublicKey = *settings.versionLogPublicKey;
  Kavra::Core::RegisterBootComponents();
  Kavra::Adaptors::RegisterAdaptors();
  Kavra::Game::RegisterEffectComponents();
  Kavra::Game::RegisterSupportComponents();
  Kavra::Net::RegisterNetComponents();
  Kavra::Game::AndroidSDKAgent::Register();
  Kavra::Game::LogViewer::Register();
  Kavra::Zell::Runtime::UI::RegisterHotEventControls();
  KText::Register();
  Kavra::Core::RegisterLocalizationComponents();
  APIs::BattleOutPut::DebugHooksEnabled = settings.debug;
  Kavra::Core::InstallBootHooks();
}

// Main calls this after the frame loop has quit and the update screen's mirror has been cleared.
void StopBoot() { Kavra::Core::InitKavra::Reset(); }

}  // namespace Player
