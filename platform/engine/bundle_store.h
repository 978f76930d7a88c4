#pragma once
// Inside the bundle layer: the loaded bundles, the assets they gave, the pending requests and the scene
// source. Reach it through Bundle; only the bundle files use this header.
//
// The store belongs to one engine: a marker object tells it whether EngineState::Reset() happened since it
// was last used, and if so it drops everything it held (without callbacks, as the reset did to the rest).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/bundle.h"
#include "engine/scene_source.h"

namespace Engine {

class BundleStore {
 public:
  static BundleStore& Get();

  // In load order.
  const std::vector<std::unique_ptr<Bundle>>& Bundles() const { return bundles_; }
  Bundle* Find(std::string_view name) const;
  // Takes the bundle in; refused (null, *error set) when a bundle of that name is loaded.
  Bundle* Register(std::unique_ptr<Bundle> bundle, std::string& error);
  std::unique_ptr<Bundle> Remove(const Bundle& bundle);

  void Own(std::unique_ptr<Asset> asset);
  // Null when the store does not own it.
  std::unique_ptr<Asset> Release(const Asset& asset);

  // The source of the loaded bundles' scenes (one for the life of the process).
  std::shared_ptr<SceneSource> Scenes();

  void AddOperation(std::shared_ptr<BundleOperation> operation);
  void Process();

  size_t bytesPerFrame = size_t{4} << 20;

 private:
  BundleStore() = default;
  // Drops the state of an engine that was reset.
  void Bind();

  class Marker;
  std::unique_ptr<Object> marker_;
  std::vector<std::unique_ptr<Bundle>> bundles_;
  std::unordered_map<const Asset*, std::unique_ptr<Asset>> assets_;
  std::vector<std::shared_ptr<BundleOperation>> operations_;
  std::shared_ptr<SceneSource> sceneSource_;
  bool sourceAdded_ = false;
};

}  // namespace Engine
