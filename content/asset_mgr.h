#pragma once
// AssetMgr: the framework's asset facade over the bundle manager (Vessa::AssetComponent). Main thread only.
//
// Loads are handle-returning loads whose handle (not pooled) the facade does not keep: their references are
// held until a package-wide release or the package's teardown, and Unload(path) releases only path-table
// handles. Scene loads load the scene's bundles, then the scene by path through the engine's scene manager,
// then unload at once every bundle that waits for unloading. In load mode Develop no bundles are used:
// asset loads give none and scenes are loaded by path from the scene files.

#include <functional>
#include <string_view>

#include "content/asset_component.h"
#include "engine/bundle_asset.h"
#include "engine/object.h"
#include "engine/scene_load_operation.h"

namespace Kavra::Core {

class AssetMgr {
 public:
  AssetMgr() = delete;

  // True unless the load mode is Develop.
  static bool RuntimeMode();

  // A package of none means the default package.
  static Engine::Object* Load(std::string_view path, Vessa::PackageName package = std::nullopt);
  template <class T>
  static T* Load(std::string_view path, Vessa::PackageName package = std::nullopt) {
    Vessa::LoadHandlerRef handler;
    return Vessa::AssetComponent::Load<T>(handler, path, package);
  }
  static Vessa::AssetTask<Engine::Object> LoadAsync(std::string_view path, Vessa::PackageName package = std::nullopt);
  template <class T>
  static Vessa::AssetTask<T> LoadAsync(std::string_view path, Vessa::PackageName package = std::nullopt) {
    Vessa::LoadHandlerRef handler;
    return Vessa::AssetComponent::LoadAsync<T>(handler, path, package);
  }

  // Releases the path-table handle of the path; an empty package means the default package.
  static void Unload(std::string_view path, Vessa::PackageName package = std::nullopt);

  static void LoadScene(std::string_view path, bool additive = false, Vessa::PackageName package = std::nullopt);

  using LoadingCallback = std::function<void(float progress)>;
  using FinishedCallback = std::function<void(Engine::SceneLoadOperation&)>;
  // Runs on by itself: loads the scene's bundles, starts the engine's asynchronous scene load with its
  // activation held, reports the progress every millisecond while it is below 0.9, then reports 1, allows
  // the activation 30 ms later and, once the scene is active, unloads the waiting bundles and calls
  // `finished`. Failures are logged; nothing is returned.
  static void LoadSceneAsync(std::string_view path, bool additive = false, Vessa::PackageName package = std::nullopt,
                             LoadingCallback loadingCallback = nullptr, FinishedCallback finishedCallback = nullptr);

  // Unloads at once every bundle that waits for unloading, of every package.
  static void RemoveUnusedAssets();
};

}  // namespace Kavra::Core
