#include "engine/bundle_store.h"

#include <algorithm>

#include "engine/engine_state.h"

namespace Engine {

// Lives in the engine's object table, so the store can tell when that table was replaced by a reset.
class BundleStore::Marker final : public Object {
 public:
  std::string_view Name() const override { return "BundleStore"; }

 private:
  void DestroyNowImpl() override {}  // the store's own; never destroyed from outside
};

namespace {

class BundleSceneSource final : public SceneSource {
 public:
  std::optional<std::string> ReadScene(std::string_view path) override {
    for (const auto& bundle : BundleStore::Get().Bundles())
      if (auto text = bundle->SceneText(path)) return std::string(*text);
    return std::nullopt;
  }
};

}  // namespace

BundleStore& BundleStore::Get() {
  // Never destroyed: objects freed at exit must not find the store gone.
  static BundleStore* store = new BundleStore();
  store->Bind();
  return *store;
}

void BundleStore::Bind() {
  if (marker_ && Object::Find(marker_->Id()) == marker_.get()) return;
  // First use, or the engine was reset: what is held belongs to an engine that is gone. The objects are
  // freed without callbacks; their ids are stale, so the new engine's table ignores them.
  operations_.clear();
  assets_.clear();
  bundles_.clear();
  sourceAdded_ = false;
  marker_ = std::make_unique<Marker>();
}

Bundle* BundleStore::Find(std::string_view name) const {
  for (const auto& b : bundles_)
    if (b->Name() == name) return b.get();
  return nullptr;
}

Bundle* BundleStore::Register(std::unique_ptr<Bundle> bundle, std::string& error) {
  if (Find(bundle->Name()) != nullptr) {
    error = "The bundle '" + std::string(bundle->Name()) +
            "' cannot be loaded: another bundle with the same name is already loaded.";
    return nullptr;
  }
  if (!sourceAdded_) {
    EngineState::Get().scenes.AddSource(Scenes());
    sourceAdded_ = true;
  }
  bundles_.push_back(std::move(bundle));
  return bundles_.back().get();
}

std::unique_ptr<Bundle> BundleStore::Remove(const Bundle& bundle) {
  auto it = std::find_if(bundles_.begin(), bundles_.end(), [&](const auto& b) { return b.get() == &bundle; });
  if (it == bundles_.end()) return nullptr;
  std::unique_ptr<Bundle> owned = std::move(*it);
  bundles_.erase(it);
  return owned;
}

void BundleStore::Own(std::unique_ptr<Asset> asset) {
  const Asset* key = asset.get();
  assets_.emplace(key, std::move(asset));
}

std::unique_ptr<Asset> BundleStore::Release(const Asset& asset) {
  auto it = assets_.find(&asset);
  if (it == assets_.end()) return nullptr;
  std::unique_ptr<Asset> owned = std::move(it->second);
  assets_.erase(it);
  return owned;
}

std::shared_ptr<SceneSource> BundleStore::Scenes() {
  if (!sceneSource_) sceneSource_ = std::make_shared<BundleSceneSource>();
  return sceneSource_;
}

void BundleStore::AddOperation(std::shared_ptr<BundleOperation> operation) {
  operations_.push_back(std::move(operation));
}

void BundleStore::Process() {
  // A listener may start requests or unload bundles; requests made now wait for the next frame.
  std::vector<std::shared_ptr<BundleOperation>> batch = operations_;
  for (const auto& op : batch) {
    if (!op->done_) op->Advance();
    if (!op->done_) continue;
    std::erase(operations_, op);
    op->notified_ = true;
    op->Notify();
  }
}

}  // namespace Engine
