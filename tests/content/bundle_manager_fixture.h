#pragma once
// Shared fixture of the bundle manager's tests: a fresh engine and bundle manager per case, a manual clock
// that the frame loop and TimeMgr read, frames of exact length, a captured log, a scripted web backend that
// reads real local files, and package folders written by hand (logs and bundles) under a temporary
// shipped folder and writable folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/bundle_runtime_info.h"
#include "content/load_base.h"
#include "content/temp_folder.h"
#include "content/xor_cipher.h"
#include "core/time_mgr.h"
#include "engine/bundle.h"
#include "engine/bundle_format.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/game_time.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/test_web_backend.h"
#include "engine/web_request.h"

namespace content_test {

// Calls the bundle manager's tick once per frame, as the update component does.
class TickDriver final : public Engine::Component {
 public:
  TickDriver() { SetPasses(Engine::FramePass::Update); }
  std::string_view TypeName() const override { return "TickDriver"; }

 protected:
  void OnUpdate() override { Vessa::AssetComponent::Tick(); }
};

// One bundle of a hand-written package: its file name as the logs list it and its entries.
struct BundleFile {
  std::string name;  // "\" or "/" between folders
  std::vector<Engine::BundleEntry> entries;
};

inline Engine::BundleEntry TextEntry(std::string name, std::string text) {
  return {std::move(name), Engine::AssetKind::Text, std::vector<uint8_t>(text.begin(), text.end())};
}
inline Engine::BundleEntry SceneEntry(std::string path, const std::string& objectName) {
  const std::string json = R"({"name": ")" + objectName + R"(", "objects": [{"name": ")" + objectName + R"(Root"}]})";
  return {std::move(path), Engine::AssetKind::Scene, std::vector<uint8_t>(json.begin(), json.end())};
}
inline Engine::BundleEntry TemplateEntry(std::string name) {
  const std::string json = R"({"name": "Panel"})";
  return {std::move(name), Engine::AssetKind::Template, std::vector<uint8_t>(json.begin(), json.end())};
}
inline Engine::BundleEntry ShaderEntry(std::string name) { return {std::move(name), Engine::AssetKind::Shader, {}}; }

struct PackageFiles {
  std::string fileLogs, dependLogs, groupLogs;
  std::vector<BundleFile> bundles;
  std::string key;  // empty: stored plain
};

class BundleManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    Vessa::AssetComponent::Reset();
    Vessa::AssetComponentConfig::ResetToDefaults();
    Vessa::AssetComponentConfig::DefaultBundlePackageName = "Main";  // as start-up sets it
    clock = std::make_shared<Engine::ManualClock>(100.0);
    Engine::FrameLoop::Get().SetClock(clock);
    Kavra::Core::TimeMgr::SetClock(clock);
    Engine::Time::SetMaximumDeltaTime(100);
    Engine::Bundle::SetBytesPerFrame(size_t{4} << 20);
    web = std::make_shared<Engine::TestWebBackend>();
    web->ServeLocalFiles(true);
    Engine::WebRequests::Reset();
    Engine::WebRequests::SetBackend(web);
    Vessa::AssetComponentConfig::SetLocalBundlePath((folder.Path() / "shipped").string());
    Vessa::AssetComponentConfig::SetHotfixPath((folder.Path() / "writable").string());
    std::filesystem::create_directories(folder.Path() / "shipped");
    std::filesystem::create_directories(folder.Path() / "writable");
    Engine::SceneObject& updater = Engine::SceneObject::Create("Updater");
    updater.AddComponent<TickDriver>();
    Engine::SceneManager::Get().KeepAcrossLoads(updater);
  }
  void TearDown() override {
    Vessa::AssetComponent::Reset();
    Vessa::AssetComponentConfig::ResetToDefaults();
    Engine::WebRequests::Reset();
    Kavra::Core::TimeMgr::SetClock(nullptr);
    Engine::Bundle::SetBytesPerFrame(size_t{4} << 20);
    Engine::EngineState::Reset();
  }

  // One frame of dt seconds of real and game time.
  void Frame(float dt = 0.02f) {
    clock->Advance(dt);
    Engine::FrameLoop::Get().Step(dt);
  }
  // Frames until the task completes; fails after `limit` frames rather than hanging.
  template <class T>
  void RunUntil(const Vessa::LoadTask<T>& task, int limit = 50, float dt = 0.02f) {
    ASSERT_TRUE(task.IsValid());
    for (int i = 0; i < limit && !task.IsCompleted(); ++i) Frame(dt);
    ASSERT_TRUE(task.IsCompleted()) << "not completed after " << limit << " frames";
  }

  std::filesystem::path Shipped(const std::string& package) const { return folder.Path() / "shipped" / package; }
  std::filesystem::path Writable(const std::string& package) const { return folder.Path() / "writable" / package; }

  // Writes the logs and the bundles (XOR-ed with the key) into a package folder.
  static void WritePackage(const std::filesystem::path& packageFolder, const PackageFiles& files) {
    std::filesystem::create_directories(packageFolder);
    if (!files.fileLogs.empty()) WriteFile(packageFolder / "FileLogs.txt", files.fileLogs);
    if (!files.dependLogs.empty()) WriteFile(packageFolder / "DependLogs.txt", files.dependLogs);
    if (!files.groupLogs.empty()) WriteFile(packageFolder / "GroupLogs.txt", files.groupLogs);
    for (const BundleFile& bundle : files.bundles) {
      std::string relative = bundle.name;
      std::replace(relative.begin(), relative.end(), '\\', '/');
      std::vector<uint8_t> bytes =
          Engine::EncodeBundle({packageFolder.filename().string() + "/" + relative, bundle.entries});
      if (!files.key.empty()) Vessa::XorCipher::FromText(files.key).Apply(bytes);
      WriteFile(packageFolder / relative, std::string(bytes.begin(), bytes.end()));
    }
  }

  // Initialises a package and waits for it.
  bool Initialize(const std::string& package, std::optional<std::string> key = std::nullopt) {
    auto task = Vessa::AssetComponent::Initialize(package, std::move(key));
    for (int i = 0; i < 50 && !task.IsCompleted(); ++i) Frame();
    EXPECT_TRUE(task.IsCompleted());
    return task.IsCompleted() && !task.IsFaulted() && task.Result();
  }

  Vessa::BundleRuntimeInfo& Package(const std::string& name) {
    Vessa::BundleRuntimeInfo* info = Vessa::AssetComponent::FindPackage(name);
    if (!info) throw std::runtime_error("package " + name + " is not initialised");
    return *info;
  }
  // The entry of a bundle file in any table of the package.
  Vessa::LoadBase* Entry(const std::string& package, const std::string& bundleName) {
    Vessa::BundleRuntimeInfo& info = Package(package);
    for (auto& [key, e] : info.LoadFileDic)
      if (e->BundleName == bundleName) return e.get();
    for (auto& [key, e] : info.LoadDependDic)
      if (e->BundleName == bundleName) return e.get();
    for (auto& [key, e] : info.LoadGroupDic)
      if (e->BundleName == bundleName) return e.get();
    throw std::runtime_error("no entry of bundle " + bundleName);
  }
  // GETs of a package file so far (by its read location in the shipped folder).
  int Reads(const std::string& package, const std::string& relative) const {
    return web->GetCount((Shipped(package) / relative).string());
  }
  bool Logged(std::string_view fragment) const { return log->Contains(fragment); }
  size_t CountLogged(std::string_view fragment) const { return log->Count(fragment); }

  TempFolder folder;
  Engine::ScopedLogCapture log;
  std::shared_ptr<Engine::ManualClock> clock;
  std::shared_ptr<Engine::TestWebBackend> web;
};

// A package "Main" of three file bundles, one dependency bundle and one group bundle:
//   Assets/Game/Hero.txt  -> game.ab, depends on the key "shared" (common.ab) and the UI group
//   Assets/Scene/Game.scene.json -> scenes\game.ab (a scene), depends on "shared"
//   Assets/UI/...         -> ui.ab (group "Assets/UI/")
inline PackageFiles MainPackage(std::string key = "") {
  PackageFiles p;
  p.fileLogs =
      "<Assets/Game/Hero.txt|game.ab|shared|Assets/UI/>\n"
      "<Assets/Game/Villain.txt|game.ab|shared|Assets/UI/>\n"
      "<Assets/Scene/Game.scene.json|scenes\\game.ab|shared>\n";
  p.dependLogs = "<shared|common.ab>\n";
  p.groupLogs = "<Assets/UI/|ui.ab>\n";
  p.bundles = {
      {"game.ab", {TextEntry("Assets/Game/Hero.txt", "hero"), TextEntry("Assets/Game/Villain.txt", "villain")}},
      {"scenes\\game.ab", {SceneEntry("Assets/Scene/Game.scene.json", "Game")}},
      {"common.ab", {TextEntry("Common", "common")}},
      {"ui.ab", {TemplateEntry("Assets/UI/Panel.prefab.json")}},
      {"shader_main", {ShaderEntry("TextEffect/Text2DOutline")}},
  };
  p.key = std::move(key);
  return p;
}

}  // namespace content_test
