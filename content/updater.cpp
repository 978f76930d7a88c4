/*
 * Settles the update settings, copies them into the global bundle configuration and starts one
 * update run for the main package. Host defaults go in at construction, scene settings replace
 * them in ReadSettings, and OnWake applies the host's forced values last. The first live component
 * becomes the shared instance; a later one destroys its own object before it configures anything.
 * From then on the frame callback only ticks the bundle manager, while the update itself runs
 * through task and dialog callbacks.
 */
#include "content/updater.h"

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/message_box.h"
#include "content/update_screen.h"
#include "core/error_record.h"
#include "core/log.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"

namespace Kavra::Core {

// Reads as null once the component is gone, which lets a later one take its place.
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

// Matches exactly: "Build" and "2" give the same mode, while "build" or "3" gives none.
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
  // Each fallback is the field's current value, so a key the scene leaves out keeps the built-in
  // or host default.
  updater.baseURL = settings.value("baseURL", updater.baseURL);
  updater.gameScene = settings.value("gameScene", updater.gameScene);
  updater.mainPackageName = settings.value("mainPackageName", updater.mainPackageName);
  updater.mainPackageKey = settings.value("mainPackageKey", updater.mainPackageKey);
  updater.mainPackageCheckCRC = settings.value("mainPackageCheckCRC", updater.mainPackageCheckCRC);
  updater.openLog = settings.value("openLog", updater.openLog);
  updater.openLogError = settings.value("openLogError", updater.openLogError);
  if (settings.contains("mode")) {
    const auto& value = settings.at("mode");
    // Integers become text first, so 2 and "2" take the same path; 3 ends in the exception below.
    auto mode = ParseMode(value.is_number_integer() ? std::to_string(value.get<int>()) : value.get<std::string>());
    if (!mode) throw Engine::Exception::Argument("Unknown load mode " + value.dump() + ".");
    updater.mode = *mode;
  }
}

void Updater::OnWake() {
  if (Updater* first = Instance(); first != nullptr && first != this) {
    // This destroys the object that owns the running component, so return at once and touch no
    // member afterwards.
    Engine::Object::DestroyNow(&Owner());
    return;
  }
  if (HostDefaults().forcedMode) mode = *HostDefaults().forcedMode;
  if (HostDefaults().forcedBaseURL) baseURL = *HostDefaults().forcedBaseURL;
  // Comes after the forced address so that one gets its slash too: a base ending in "/DLC" becomes
  // "/DLC/".
  if (!baseURL.ends_with('/')) baseURL += '/';
  // The update road reads the load mode from this configuration, not from the component, so it
  // must be set before StartUpdate runs.
  Vessa::AssetComponentConfig::AssetLoadMode = mode;
  Vessa::AssetComponentConfig::BundleServerUrl = baseURL;
  Vessa::AssetComponentConfig::DefaultBundlePackageName = mainPackageName;
  Engine::SceneManager::Get().KeepAcrossLoads(Owner());
  _instance = this;
  // The call comes back by name through ReceiveMessage, so the two strings must stay the same.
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
    // Gives the road a valid reporter, so the package is still updated and the game scene still
    // loaded.
    reporter = std::make_shared<SilentUpdater>();
  }
  UpdatePackage(mainPackageName, std::move(reporter), mainPackageCheckCRC, nullptr, mainPackageKey, gameScene);
}

void Updater::OnUpdate() { Vessa::AssetComponent::Tick(); }

void Updater::OnDestroyed() {
  // A second update component that removed itself leaves the first one's dialogs alone.
  if (_instance.Get() == this || !_instance) MessageBox::Dispose();
}

void Updater::OnApplicationQuit() {
  if (ErrorRecord* record = ErrorRecord::Installed()) record->Save();
}

}  // namespace Kavra::Core
