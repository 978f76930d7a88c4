#pragma once
// Shared fixture of the update's tests: a fresh engine and bundle manager per case in load mode Build, a
// manual clock, a captured log, the real web backend, and a loopback content server (content_server.py)
// serving packages that the content builder packs from generated sources. Shipped, writable and server
// folders live under a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/temp_folder.h"
#include "content/update_bundle_data_info.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/game_time.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/web_request.h"
#include "package_builder.h"
#include "support/content_server.h"

namespace update_test {

using content_test::ReadFile;
using content_test::TempFolder;
using content_test::WriteFile;
using Vessa::AssetComponent;
using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;
using Vessa::UpdateBundleDataInfo;

// Bundle name (as the logs list it) -> the text of its one asset.
using Bundles = std::map<std::string, std::string>;

inline Bundles NumberedBundles(int count, const std::string& text = "v1") {
  Bundles bundles;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "b%03d.ab", i);
    bundles[name] = text + " of " + name;
  }
  return bundles;
}

// Calls the bundle manager's tick once per frame, as the update component does.
class UpdateTickDriver final : public Engine::Component {
 public:
  UpdateTickDriver() { SetPasses(Engine::FramePass::Update); }
  std::string_view TypeName() const override { return "UpdateTickDriver"; }

 protected:
  void OnUpdate() override { AssetComponent::Tick(); }
};

class UpdateTest : public ::testing::Test {
 protected:
  static constexpr const char* kPackage = "Main";

  void SetUp() override {
    Engine::EngineState::Reset();
    AssetComponent::Reset();
    AssetComponentConfig::ResetToDefaults();
    Engine::WebRequests::Reset();
    clock = std::make_shared<Engine::ManualClock>(100.0);
    Engine::FrameLoop::Get().SetClock(clock);
    Engine::Time::SetMaximumDeltaTime(100);
    std::filesystem::create_directories(ServerRoot());
    std::filesystem::create_directories(folder.Path() / "shipped");
    std::filesystem::create_directories(folder.Path() / "writable");
    AssetComponentConfig::AssetLoadMode = AssetLoadMode::Build;
    AssetComponentConfig::SetLocalBundlePath((folder.Path() / "shipped").string());
    AssetComponentConfig::SetHotfixPath((folder.Path() / "writable").string());
    AssetComponentConfig::DownLoadStallSeconds = 1;
    Engine::SceneObject& updater = Engine::SceneObject::Create("Updater");
    updater.AddComponent<UpdateTickDriver>();
  }
  void TearDown() override {
    server.reset();
    Engine::WebRequests::Reset();
    AssetComponent::Reset();
    AssetComponentConfig::ResetToDefaults();
    Engine::EngineState::Reset();
  }

  std::filesystem::path ServerRoot() const { return folder.Path() / "server"; }
  std::filesystem::path Shipped(const std::string& relative = "") const {
    return folder.Path() / "shipped" / kPackage / relative;
  }
  std::filesystem::path Writable(const std::string& relative = "") const {
    return folder.Path() / "writable" / kPackage / relative;
  }
  std::filesystem::path Served(const std::string& relative = "") const { return ServerRoot() / kPackage / relative; }

  void StartServer() {
    server = std::make_unique<KavraTest::ContentServer>(ServerRoot());
    AssetComponentConfig::BundleServerUrl = server->Url();
  }

  // Packs the bundles (one text asset each) as version `version` of the package into output/Main.
  Kavra::Pack::PackResult Pack(const std::filesystem::path& output, int version, const Bundles& bundles,
                               std::optional<std::filesystem::path> signKey = std::nullopt,
                               const std::string& package = kPackage) {
    const std::filesystem::path src = folder.Path() / ("src-" + std::to_string(packs_++));
    nlohmann::json config;
    config["bundles"] = nlohmann::json::array();
    for (const auto& [name, text] : bundles) {
      // Named after the bundle, so equal bundles of two versions are equal bytes.
      std::string asset = "Assets/Text/" + name + ".txt";
      std::replace(asset.begin() + 12, asset.end(), '\\', '_');
      std::replace(asset.begin() + 12, asset.end(), '/', '_');
      WriteFile(src / asset, text);
      config["bundles"].push_back({{"name", name}, {"assets", {asset}}});
    }
    WriteFile(src / "pack.json", config.dump());
    Kavra::Pack::PackOptions options;
    options.source = src;
    options.output = output;
    options.package = package;
    options.version = version;
    options.buildTime = "2026-01-0" + std::to_string(version % 9 + 1) + " 10:00:00";
    options.signKey = std::move(signKey);
    return Kavra::Pack::BuildPackage(options);
  }
  Kavra::Pack::PackResult Publish(int version, const Bundles& bundles,
                                  std::optional<std::filesystem::path> signKey = std::nullopt,
                                  const std::string& package = kPackage) {
    return Pack(ServerRoot(), version, bundles, std::move(signKey), package);
  }
  Kavra::Pack::PackResult Ship(int version, const Bundles& bundles, const std::string& package = kPackage) {
    return Pack(folder.Path() / "shipped", version, bundles, std::nullopt, package);
  }

  // One frame of dt seconds of real and game time.
  void Frame(float dt = 0.02f) {
    clock->Advance(dt);
    Engine::FrameLoop::Get().Step(dt);
  }
  // Frames until the task completes, waiting for transfers between frames rather than spinning; fails
  // after `limit` frames.
  template <class T>
  bool RunUntil(const Vessa::LoadTask<T>& task, int limit = 2000) {
    if (!task.IsValid()) {
      ADD_FAILURE() << "no task";
      return false;
    }
    for (int i = 0; i < limit && !task.IsCompleted(); ++i) {
      Engine::WebRequests::WaitForCompletion(0.05);
      Frame();
    }
    if (!task.IsCompleted()) ADD_FAILURE() << "the task did not complete within " << limit << " frames";
    return task.IsCompleted();
  }

  AssetComponent::UpdateRun Check(bool crcRoad = false) {
    auto task = AssetComponent::CheckAllBundlePackageUpdate({{kPackage, crcRoad}});
    if (!RunUntil(task)) return nullptr;
    if (task.IsFaulted()) {
      ADD_FAILURE() << "the check failed";
      return nullptr;
    }
    return task.Result();
  }
  // The files the run would fetch for the package, in order.
  static std::vector<std::string> ToFetch(const UpdateBundleDataInfo& info) {
    std::vector<std::string> names;
    if (const auto* files = info.PackageNeedUpdateBundlesInfos.Find(kPackage))
      for (const auto& [name, size] : *files) names.push_back(name);
    return names;
  }
  std::optional<bool> Download(const AssetComponent::UpdateRun& info) {
    auto task = AssetComponent::DownLoadUpdate(info);
    if (!RunUntil(task)) return std::nullopt;
    return task.Result();
  }

  // Every file of the test's folder outside the writable data folder, with its size and write time.
  using FolderState = std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>>;
  FolderState OutsideDataFolder() const {
    FolderState state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
      const std::string relative = std::filesystem::relative(entry.path(), folder.Path()).generic_string();
      if (relative == "writable" || relative.starts_with("writable/") || !entry.is_regular_file()) continue;
      state[relative] = {entry.file_size(), entry.last_write_time()};
    }
    return state;
  }
  void ExpectNothingWrittenOutsideDataFolder(const FolderState& before) const {
    const FolderState after = OutsideDataFolder();
    for (const auto& [name, file] : after) {
      const auto was = before.find(name);
      EXPECT_TRUE(was != before.end() && was->second == file) << "written outside the data folder: " << name;
    }
    for (const auto& [name, file] : before)
      EXPECT_TRUE(after.count(name)) << "removed outside the data folder: " << name;
  }

  bool Logged(std::string_view fragment) const { return log->Contains(fragment); }
  size_t CountLogged(std::string_view fragment) const { return log->Count(fragment); }

  TempFolder folder;
  Engine::ScopedLogCapture log;
  std::shared_ptr<Engine::ManualClock> clock;
  std::unique_ptr<KavraTest::ContentServer> server;

 private:
  int packs_ = 0;
};

}  // namespace update_test
