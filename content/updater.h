#pragma once
// Updater: the start scene's update component. It configures the bundle manager from its settings, waits
// 0.1 s, brings the main package up to date and loads the game scene, reporting every step to an IUpdater
// and asking the user through MessageBox dialogs. Its per-frame call is the bundle manager's tick, for the
// component's whole life; its object survives scene loads.
//
// The update road (UpdatePackage): the update check, then by the remote version and the load mode:
//   Build, no remote version (no server)   dialog "错误" "无法获取服务器信息": "返回" reports
//                                          OnUpdateFinish(false), "退出" quits; nothing is loaded
//   Build, files to fetch, version % 100 == 0   download at once ("解压资源中...进度：{0}%"), then "解压完毕"
//   Build, files to fetch, otherwise       dialog "提示" with the count and size: "下载" downloads
//                                          ("解压资源...{0}/s, 进度：{1}%"), then "下载完成"; "退出" quits
//   nothing to fetch, Local, Develop       "下载完成" at once (outside Build with the warning
//                                          "非Build模式会忽略版本索引" and the remote version -1)
// then the finishing step: OnProgress(1), the text, the package's initialisation, OnUpdateFinish(true),
// "加载场景" and the game scene's load. A failed check, a download that did not complete (cancelled, a
// transfer error, nothing to fetch) and a failed initialisation in Local or Build end at the server-error
// dialog instead: OnUpdateFinish(true) only ever follows a package that is ready.
//
// Settings (scene): "baseURL", "gameScene", "mainPackageName", "mainPackageKey", "mainPackageCheckCRC",
// "openLog", "openLogError", "mode" ("Develop", "Local", "Build" or 0 to 2). A host may give defaults for the
// ones a scene leaves out, and force the load mode and the server.
//
// @warning Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/asset_component.h"
#include "content/asset_load_mode.h"
#include "content/i_updater.h"
#include "content/load_task.h"
#include "engine/component.h"
#include "engine/object_ref.h"

namespace Engine {
class SceneReadContext;
}

namespace Kavra::Core {

class Updater final : public Engine::Component {
 public:
  using UpdateRun = Vessa::AssetComponent::UpdateRun;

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

  // What a host gives for settings a scene leaves out, and a load mode and server that override the scene's.
  struct Defaults {
    std::optional<Vessa::AssetLoadMode> mode;
    std::optional<std::string> gameScene;
    std::optional<Vessa::AssetLoadMode> forcedMode;
    std::optional<std::string> forcedBaseURL;
  };
  static void SetDefaults(Defaults defaults);
  // "Develop", "Local", "Build" (or "0" to "2"); none for anything else.
  static std::optional<Vessa::AssetLoadMode> ParseMode(std::string_view text);

  Updater();

  // The first live update component; null when none.
  static Updater* Instance() { return _instance.Get(); }

  // --- Static operations ---------------------------------------------------------------------------------
  // The update check of one package (checkCRC: the CRC road).
  static Vessa::LoadTask<UpdateRun> CheckPackage(std::string bundlePackageName, bool checkCRC);
  // The local or remote version from a run (checked on the version road when none), -1 when there is none.
  static Vessa::LoadTask<int32_t> GetLocalPackageVersion(std::string bundlePackageName, UpdateRun package = nullptr);
  static Vessa::LoadTask<int32_t> GetRemotePackageVersion(std::string bundlePackageName, UpdateRun package = nullptr);

  // The update road for one package (see above); starts and returns at once. An empty key means not
  // encrypted; an empty next scene loads none; a package of none runs the check first.
  static void UpdatePackage(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC,
                            UpdateRun package, std::string key, std::string nextScene);
  static void UpdatePackage(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool checkCRC,
                            std::string key, std::string nextScene) {
    UpdatePackage(std::move(bundlePackageName), std::move(updater), checkCRC, nullptr, std::move(key),
                  std::move(nextScene));
  }
  // The same, reporting to callbacks (a BaseUpdater); any may be none.
  static void UpdatePackage(std::string bundlePackageName, bool checkCRC, UpdateRun package, std::string key,
                            std::string nextScene, std::function<void(std::string_view)> onMessage,
                            std::function<void(float)> onProgress, std::function<void(std::string_view)> onVersion,
                            std::function<void(float)> onLoadSceneProgress, std::function<void()> onLoadSceneFinished,
                            std::function<void(bool)> onUpdateFinished);

  // Asks "确定要删除缓存吗"; "确定" deletes the package's folder under the writable data folder. A name that
  // is not a plain folder name is refused with an error line, before any dialog.
  static void ClearPackage(std::string bundlePackageName);
  static void Quit();
  void ClearPackageForButton(std::string bundlePackageName) { ClearPackage(std::move(bundlePackageName)); }

  // Invoked by name 0.1 s after the wake-up.
  void StartUpdate();
  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override;

  // --- Texts ---------------------------------------------------------------------------------------------
  // A percentage rounded to two decimals, ties to even, in its shortest form ("12.12", "50").
  static std::string FormatPercent(float percent);
  // "解压资源中...进度：{0}%".
  static std::string SilentProgressText(float percent);
  // "解压资源...{0}/s, 进度：{1}%" with the display size of the speed.
  static std::string AskedProgressText(int32_t speed, float percent);
  // "资源版本号: v{0}res{1}".
  static std::string VersionText(int32_t remote);

  static void ReadSettings(Updater& updater, const nlohmann::json& settings, const Engine::SceneReadContext& context);

 protected:
  void OnWake() override;
  void OnUpdate() override;
  void OnDestroyed() override;
  void OnApplicationQuit() override;

 private:
  static Engine::ObjectRef<Updater> _instance;
};

}  // namespace Kavra::Core
