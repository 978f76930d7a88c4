/*
 * Turns a path into the bundle entries it needs and carries them from resolution to release.
 * Resolve fills the lists, a handle then marks its references as taken and starts the loads, and
 * LoadAsyncLoader counts the loaders down until their shared signal completes. UnLoad ends the
 * cycle through the derived ClearAsset, after which the handle refuses a second release.
 */
#include "content/load_handler_base.h"

#include <string>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"
#include "content/bundle_runtime_info.h"

namespace Vessa {

// Without a main entry the list is empty, so TakeReferences then records no holding. The result is
// a copy that shares ownership, so a walk over it is undisturbed when GiveReferencesBack empties
// the handle's own lists.
std::vector<std::shared_ptr<LoadBase>> LoadHandlerBase::EntriesInLoadOrder() const {
  std::vector<std::shared_ptr<LoadBase>> entries;
  if (!loadBase_) return entries;
  entries.reserve(1 + loadDepends_.size() + loadDependFiles_.size() + loadDependGroups_.size());
  entries.push_back(loadBase_);
  entries.insert(entries.end(), loadDepends_.begin(), loadDepends_.end());
  entries.insert(entries.end(), loadDependFiles_.begin(), loadDependFiles_.end());
  entries.insert(entries.end(), loadDependGroups_.begin(), loadDependGroups_.end());
  return entries;
}

// Call it only on a handle that holds no references: the flag is dropped here without any
// SubRefCount.
void LoadHandlerBase::Resolve(std::string_view dependMessage) {
  loadBase_.reset();
  loadDepends_.clear();
  loadDependFiles_.clear();
  loadDependGroups_.clear();
  holdsReferences_ = false;

  BundleRuntimeInfo* info = AssetComponent::FindPackage(bundlePackageName_);
  if (!info) {
    AssetLogHelper::LogError(bundlePackageName_ + "分包没有初始化");
    return;
  }
  const std::vector<std::string>* dependKeys = nullptr;
  // A group match is final: if its key is absent from the group table, the file table is not
  // tried.
  if (const std::string* key = GroupAssetHelper::IsGroupAsset(assetPath_, info->LoadGroupDicKey)) {
    auto group = info->LoadGroupDic.find(*key);
    if (group == info->LoadGroupDic.end()) {
      AssetLogHelper::LogError("没有找到资源组: " + *key);
    } else {
      loadBase_ = group->second;
      dependKeys = &group->second->DependFileName;
    }
  } else {
    auto file = info->LoadFileDic.find(assetPath_);
    if (file == info->LoadFileDic.end()) {
      AssetLogHelper::LogError("没有找到资源: " + assetPath_);
    } else {
      loadBase_ = file->second;
      dependKeys = &file->second->DependFileName;
    }
  }
  if (!dependKeys) return;
  // The first table that knows a key wins, so a key in both the dependency and file tables lands
  // only in loadDepends_.
  for (const std::string& key : *dependKeys) {
    if (auto depend = info->LoadDependDic.find(key); depend != info->LoadDependDic.end()) {
      loadDepends_.push_back(depend->second);
    } else if (auto file = info->LoadFileDic.find(key); file != info->LoadFileDic.end()) {
      loadDependFiles_.push_back(file->second);
    } else if (auto group = info->LoadGroupDic.find(key); group != info->LoadGroupDic.end()) {
      loadDependGroups_.push_back(group->second);
    } else {
      AssetLogHelper::LogError(std::string(dependMessage) + key);
    }
  }
}

void LoadHandlerBase::GiveReferencesBack() {
  if (holdsReferences_) {
    for (const auto& entry : loadDepends_) entry->SubRefCount();
    for (const auto& entry : loadDependFiles_) entry->SubRefCount();
    for (const auto& entry : loadDependGroups_) entry->SubRefCount();
    if (loadBase_) loadBase_->SubRefCount();
  }
  holdsReferences_ = false;
  loadDepends_.clear();
  loadDependFiles_.clear();
  loadDependGroups_.clear();
  loadBase_.reset();
}

void LoadHandlerBase::UnLoad() {
  if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) return;
  if (unloadFinish_) {
    AssetLogHelper::LogError(assetPath_ + "已经卸载完了");
    return;
  }
  // Kept alive through its own release: the tables may hold the last reference.
  const std::shared_ptr<LoadHandlerBase> self = shared_from_this();
  if (BundleRuntimeInfo* info = AssetComponent::FindPackage(bundlePackageName_)) {
    // The id alone is not enough: a different handle registered under it must stay.
    auto registered = info->UnLoadHandler.find(uniqueId_);
    if (registered != info->UnLoadHandler.end() && registered->second.get() == this)
      info->UnLoadHandler.erase(registered);
  }
  ClearAsset();
  unloadFinish_ = true;
}

// Set refLoadFinishCount_ to the number of loaders before the first call. With three loaders it
// goes 3, 2, 1, 0, and the callback that finds 1 completes baseTcs. The captured self keeps the
// handle alive until its loader reports.
void LoadHandlerBase::LoadAsyncLoader(const std::shared_ptr<LoadBase>& loadBase, const SignalSource& baseTcs) {
  loadBase->LoadBundleAsync([self = shared_from_this(), baseTcs] {
    const int32_t before = self->refLoadFinishCount_--;
    if (before == 1) baseTcs.SetResult({});
    if (self->refLoadFinishCount_ < 0)
      AssetLogHelper::LogError("资源加载引用计数不正确: " + std::to_string(self->refLoadFinishCount_));
  });
}

uint32_t HandlerIdHelper::GetUniqueId() {
  if (++handlerIdCounter_ == 0) ++handlerIdCounter_;
  return handlerIdCounter_;
}

// Ids start again at 1, so ids given earlier can come up a second time.
void HandlerIdHelper::Reset() { handlerIdCounter_ = 0; }

// Matches anywhere in the path, and list order beats length: "UI/" listed before "Assets/UI/" wins
// for "Assets/UI/a". The pointer refers into loadGroupKey.
const std::string* GroupAssetHelper::IsGroupAsset(std::string_view assetPath,
                                                  const std::vector<std::string>& loadGroupKey) {
  for (const std::string& key : loadGroupKey)
    if (assetPath.find(key) != std::string_view::npos) return &key;
  return nullptr;
}

}  // namespace Vessa
