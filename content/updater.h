#pragma once
// Updater: the start scene's update component. It configures the bundle manager from its settings, waits
// 0.1 s, brings the main package up to date and loads the game scene, reporting every step to an IUpdater.
// Its per-frame call is the bundle manager's tick, for the component's whole life.
//
// The update road in load modes Develop and Local asks no server: the remote version is -1, the warning
// "非Build模式会忽略版本索引" is written, and the package is initialised and the game scene loaded at once. In
// load mode Build the server check and the download come with the update check; until then the road reports
// the server as unreachable and ends with OnUpdateFinish(false).
//
// Settings (scene): "baseURL", "gameScene", "mainPackageName", "mainPackageKey", "mainPackageCheckCRC",
// "openLog", "openLogError", "mode" ("Develop", "Local", "Build" or 0 to 2). A host may give defaults for the
// ones a scene leaves out, and force the load mode.
//
// @warning Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/asset_load_mode.h"
#include "content/i_updater.h"
#include "engine/component.h"
#include "engine/object_ref.h"

namespace Engine {
class SceneReadContext;
}

namespace Kavra::Core {

class Updater final : public Engine::Component {
 public:
  static constexpr std::string_view DefaultBaseUrl = "http://127.0.0.1:8000/DLC/";
  static constexpr std::string_view DefaultGameScene = "Assets/HotUpdateResources/Scene/Game.scene.json";

  // Settings.
  std::string baseURL{DefaultBaseUrl};
  std::string gameScene{DefaultGameScene};
  std::string mainPackageName = "Main";
  std::string mainPackageKey;
  bool mainPackageCheckCRC = true;
  bool openLog = true;
  bool openLogError = true;
  Vessa::AssetLoadMode mode = Vessa::AssetLoadMode::Develop;

  // What a host gives for settings a scene leaves out, and a load mode that overrides the scene's.
  struct Defaults {
    std::optional<Vessa::AssetLoadMode> mode;
    std::optional<std::string> gameScene;
    std::optional<Vessa::AssetLoadMode> forcedMode;
  };
  static void SetDefaults(Defaults defaults);
  // "Develop", "Local", "Build" (or "0" to "2"); none for anything else.
  static std::optional<Vessa::AssetLoadMode> ParseMode(std::string_view text);

  Updater();

  // The first live update component; null when none.
  static Updater* Instance() { return _instance.Get(); }

  // The update road for one package; starts and returns at once. An empty key means not encrypted; an empty
  // next scene loads none.
  static void UpdatePackage(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC,
                            std::string key, std::string nextScene);

  // Invoked by name 0.1 s after the wake-up.
  void StartUpdate();
  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override;

  static void ReadSettings(Updater& updater, const nlohmann::json& settings, const Engine::SceneReadContext& context);

 protected:
  void OnWake() override;
  void OnUpdate() override;
  void OnApplicationQuit() override;

 private:
  static void Finish(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, std::string_view text,
                     std::string key, std::string nextScene);

  static Engine::ObjectRef<Updater> _instance;
};

}  // namespace Kavra::Core
