#include "content/updater.h"

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_mgr.h"
#include "content/update_screen.h"
#include "core/log.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "game/debug/battle_out_put.h"

namespace Kavra::Core {

Engine::ObjectRef<Updater> Updater::_instance;

namespace {

Updater::Defaults& HostDefaults() {
  static Updater::Defaults defaults;
  return defaults;
}

// Reports go nowhere; for a start scene without an update screen.
class SilentUpdater final : public IUpdater {
 public:
  void OnMessage(std::string_view) override {}
  void OnProgress(float) override {}
  void OnVersion(std::string_view) override {}
  void OnLoadSceneProgress(float) override {}
  void OnLoadSceneFinish() override {}
  void OnUpdateFinish(bool) override {}
};

}  // namespace

void Updater::SetDefaults(Defaults defaults) { HostDefaults() = std::move(defaults); }

std::optional<Vessa::AssetLoadMode> Updater::ParseMode(std::string_view text) {
  if (text == "Develop" || text == "0") return Vessa::AssetLoadMode::Develop;
  if (text == "Local" || text == "1") return Vessa::AssetLoadMode::Local;
  if (text == "Build" || text == "2") return Vessa::AssetLoadMode::Build;
  return std::nullopt;
}

Updater::Updater() {
  SetPasses(Engine::FramePass::Update);
  const Defaults& defaults = HostDefaults();
  if (defaults.mode) mode = *defaults.mode;
  if (defaults.gameScene) gameScene = *defaults.gameScene;
}

void Updater::ReadSettings(Updater& updater, const nlohmann::json& settings, const Engine::SceneReadContext&) {
  updater.baseURL = settings.value("baseURL", updater.baseURL);
  updater.gameScene = settings.value("gameScene", updater.gameScene);
  updater.mainPackageName = settings.value("mainPackageName", updater.mainPackageName);
  updater.mainPackageKey = settings.value("mainPackageKey", updater.mainPackageKey);
  updater.mainPackageCheckCRC = settings.value("mainPackageCheckCRC", updater.mainPackageCheckCRC);
  updater.openLog = settings.value("openLog", updater.openLog);
  updater.openLogError = settings.value("openLogError", updater.openLogError);
  if (settings.contains("mode")) {
    const auto& value = settings.at("mode");
    auto mode = ParseMode(value.is_number_integer() ? std::to_string(value.get<int>()) : value.get<std::string>());
    if (!mode) throw Engine::Exception::Argument("Unknown load mode " + value.dump() + ".");
    updater.mode = *mode;
  }
}

void Updater::OnWake() {
  if (Updater* first = Instance(); first != nullptr && first != this) {
    Engine::Object::DestroyNow(&Owner());
    return;
  }
  if (HostDefaults().forcedMode) mode = *HostDefaults().forcedMode;
  if (!baseURL.ends_with('/')) baseURL += '/';
  Vessa::AssetComponentConfig::AssetLoadMode = mode;
  Vessa::AssetComponentConfig::BundleServerUrl = baseURL;
  Vessa::AssetComponentConfig::DefaultBundlePackageName = mainPackageName;
  Engine::SceneManager::Get().KeepAcrossLoads(Owner());
  _instance = this;
  Invoke("StartUpdate", 0.1f);
  Log::OpenLog = openLog;
  Log::OpenLogError = openLogError;
}

bool Updater::ReceiveMessage(std::string_view method, Engine::MessageArgs args) {
  if (method == "StartUpdate") {
    StartUpdate();
    return true;
  }
  return Component::ReceiveMessage(method, args);
}

void Updater::StartUpdate() {
  Engine::Debug::Log(Engine::LogArg(std::string_view("开始热更")));
  std::shared_ptr<IUpdater> reporter;
  if (auto* screen = Engine::SceneObject::FindComponent<UpdateScreen>()) {
    reporter = screen->Reporter();
  } else {
    Log::PrintError(Engine::LogArg(std::string_view("Updater: the start scene has no update screen to report to.")));
    reporter = std::make_shared<SilentUpdater>();
  }
  UpdatePackage(mainPackageName, std::move(reporter), mainPackageCheckCRC, mainPackageKey, gameScene);
}

void Updater::UpdatePackage(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, bool /*checkCRC*/,
                            std::string key, std::string nextScene) {
  const Vessa::AssetLoadMode loadMode = Vessa::AssetComponentConfig::AssetLoadMode;
  // The remote version comes from the update check, which only load mode Build runs.
  const int32_t remote = -1;
  if (remote < 0 && loadMode == Vessa::AssetLoadMode::Build) {
    Log::PrintError(Engine::LogArg(std::string_view("无法获取服务器信息")));
    updater->OnUpdateFinish(false);
    return;
  }
  if (remote < 0) Log::PrintWarning(Engine::LogArg(std::string_view("非Build模式会忽略版本索引")));
  updater->OnVersion("资源版本号: v" + Engine::Application::Version() + "res" + std::to_string(remote));
  Engine::Debug::Log(Engine::LogArg("ver = " + std::to_string(remote) + "  取余100 = " + std::to_string(remote % 100)));
  Finish(std::move(bundlePackageName), std::move(updater), "下载完成", std::move(key), std::move(nextScene));
}

void Updater::Finish(std::string bundlePackageName, std::shared_ptr<IUpdater> updater, std::string_view text,
                     std::string key, std::string nextScene) {
  updater->OnProgress(1);
  updater->OnMessage(text);
  std::optional<std::string> secret = key.empty() ? std::nullopt : std::optional<std::string>(key);
  Vessa::AssetComponent::Initialize(bundlePackageName, secret)
      .OnCompleted([package = bundlePackageName, updater, nextScene](const auto&) {
        updater->OnUpdateFinish(true);
        if (nextScene.empty()) return;
        updater->OnMessage("加载场景");
        AssetMgr::LoadSceneAsync(
            nextScene, false, package, [updater](float progress) { updater->OnLoadSceneProgress(progress); },
            [updater](Engine::SceneLoadOperation&) { updater->OnLoadSceneFinish(); });
      });
}

void Updater::OnUpdate() { Vessa::AssetComponent::Tick(); }

void Updater::OnApplicationQuit() { APIs::BattleOutPut::SaveLog(APIs::BattleOutPut::GetErrorLog()); }

}  // namespace Kavra::Core
