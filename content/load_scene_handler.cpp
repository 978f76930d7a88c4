/*
 * Loads, tracks and releases the bundles of one scene. The constructor resolves the entries, one
 * of the two load methods marks the references as taken and loads each entry, and the main entry's
 * bundle ends up in fileBundle_.
 */
#include "content/load_scene_handler.h"

#include <string>

#include "content/asset_component_config.h"

namespace Vessa {

LoadSceneHandler::LoadSceneHandler(std::string_view scenePath, std::string_view bundlePackageName) {
  haveHandler_ = true;
  assetPath_ = std::string(scenePath);
  uniqueId_ = HandlerIdHelper::GetUniqueId();
  bundlePackageName_ = std::string(bundlePackageName);
  if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) return;
  Resolve("场景依赖的资源没有找到对应的类: ");
}

void LoadSceneHandler::LoadSceneBundle() {
  const auto entries = EntriesInLoadOrder();
  const std::shared_ptr<LoadBase> main = loadBase_;
  TakeReferences();
  for (const auto& entry : entries) entry->LoadBundle();
  fileBundle_ = main ? main->LoadedBundle() : nullptr;
}

void LoadSceneHandler::LoadSceneBundleAsync(const SignalSource& finishTask) {
  const auto entries = EntriesInLoadOrder();
  TakeReferences();
  // Added before the loaders start, so it runs ahead of waiters added later. A handle released
  // meanwhile keeps its null bundle.
  finishTask.Task().OnCompleted(
      [self = std::static_pointer_cast<LoadSceneHandler>(shared_from_this()), main = loadBase_](const SignalTask&) {
        if (!self->unloadFinish_) self->fileBundle_ = main ? main->LoadedBundle() : nullptr;
      });
  // Set before the loop, since a loader that ends at once already counts down.
  refLoadFinishCount_ = static_cast<int32_t>(entries.size());
  if (entries.empty()) {
    finishTask.SetResult({});  // nothing resolved: no bundle to wait for
    return;
  }
  for (const auto& entry : entries) {
    entry->OpenProgress();
    LoadAsyncLoader(entry, finishTask);
  }
}

// Entries at 100, 50 and 0 give 150 / 3 = 50. The added 1 stands for the main entry and keeps the
// divisor above zero when nothing was resolved.
float LoadSceneHandler::GetProgress() const {
  if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) return 100;
  if (unloadFinish_) return 0;
  float sum = 0;
  for (const auto& entry : EntriesInLoadOrder()) sum += entry->GetProgress();
  const size_t count = loadDepends_.size() + loadDependFiles_.size() + loadDependGroups_.size() + 1;
  return sum / static_cast<float>(count);
}

void LoadSceneHandler::ClearAsset() {
  fileBundle_ = nullptr;
  GiveReferencesBack();
}

}  // namespace Vessa
