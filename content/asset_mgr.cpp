/*
 * Forwards asset loads and releases to the bundle manager and builds scene loading on top of it.
 * The asynchronous scene load is a chain of callbacks with no object behind it: the operation and
 * the caller's callbacks live in the captures of the pending timer or completion handler, which
 * pass them to the next step.
 */
#include "content/asset_mgr.h"

#include <memory>
#include <string>

#include "content/asset_component_config.h"
#include "core/time_mgr.h"
#include "engine/scene_manager.h"

namespace Kavra::Core {

namespace {

using Vessa::AssetComponent;

// Every millisecond while the engine's progress is below 0.9; then 1, and the activation 30 ms later.
void PollSceneLoad(std::shared_ptr<Engine::SceneLoadOperation> operation, AssetMgr::LoadingCallback loading,
                   AssetMgr::FinishedCallback finished) {
  // Either condition ends the wait: a finished operation, or progress of 0.9 while the activation
  // is still held. At 0.42 the callback gets 0.42 and another poll is scheduled; at 0.9 it gets 1.
  if (!operation->IsDone() && operation->Progress() < 0.9f) {
    if (loading) loading(operation->Progress());
    TimeMgr::Delay(1,
                   [operation, loading, finished](std::exception_ptr) { PollSceneLoad(operation, loading, finished); });
    return;
  }
  if (loading) loading(1.0f);
  TimeMgr::Delay(30, [operation, finished](std::exception_ptr) {
    operation->SetAllowActivation(true);
    // The waiting bundles are unloaded before `finished` runs, so whatever that callback loads or
    // releases comes after this sweep.
    operation->OnCompleted([finished](Engine::SceneLoadOperation& done) {
      AssetMgr::RemoveUnusedAssets();
      if (finished) finished(done);
    });
  });
}

}  // namespace

bool AssetMgr::RuntimeMode() { return Vessa::AssetComponentConfig::AssetLoadMode != Vessa::AssetLoadMode::Develop; }

Engine::Object* AssetMgr::Load(std::string_view path, Vessa::PackageName package) {
  Vessa::LoadHandlerRef handler;
  return AssetComponent::Load(handler, path, package);
}

Vessa::AssetTask<Engine::Object> AssetMgr::LoadAsync(std::string_view path, Vessa::PackageName package) {
  Vessa::LoadHandlerRef handler;
  return AssetComponent::LoadAsync(handler, path, package);
}

void AssetMgr::Unload(std::string_view path, Vessa::PackageName package) {
  // An empty name counts as none here, whereas the loads above pass their package on unchanged.
  if (!package || package->empty()) package = Vessa::AssetComponentConfig::DefaultBundlePackageName;
  AssetComponent::UnLoadByPath(path, package);
}

void AssetMgr::LoadScene(std::string_view path, bool additive, Vessa::PackageName package) {
  AssetComponent::LoadScene(path, package);
  Engine::SceneManager::Get().LoadScene(path,
                                        additive ? Engine::LoadSceneMode::Additive : Engine::LoadSceneMode::Single);
  RemoveUnusedAssets();
}

void AssetMgr::LoadSceneAsync(std::string_view path, bool additive, Vessa::PackageName package,
                              LoadingCallback loadingCallback, FinishedCallback finishedCallback) {
  const auto mode = additive ? Engine::LoadSceneMode::Additive : Engine::LoadSceneMode::Single;
  AssetComponent::LoadSceneAsync(path, package)
      .OnCompleted([path = std::string(path), mode, loadingCallback = std::move(loadingCallback),
                    finishedCallback = std::move(finishedCallback)](const auto&) {
        auto operation = Engine::SceneManager::Get().LoadSceneAsync(path, mode);
        if (!operation) return;  // the scene manager has logged it
        // Held before the first poll, so the scene cannot become active before progress 1 has been
        // reported.
        operation->SetAllowActivation(false);
        PollSceneLoad(std::move(operation), loadingCallback, finishedCallback);
      });
}

void AssetMgr::RemoveUnusedAssets() { AssetComponent::ForceUnLoadAll(); }

}  // namespace Kavra::Core
