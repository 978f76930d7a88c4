#pragma once
// What asset and scene handles share: the path and package they were made for, the bundle entries they
// resolved (the main entry, then the dependency entries from the dependency, file and group tables), one
// reference on each of them from the load until the release, and the release itself.
//
// Resolution: the main entry is the group of the first group key (in log order) that the path contains,
// else the file-table entry of the path; each dependency key is looked up in the dependency table, then the
// file table, then the group table. Misses are error lines; the handle goes on with what it found, and a
// handle without a main entry loads nothing and completes at once with no asset.
//
// Walks over the entries go main, dependency, file, group entries; releases go the three dependency lists,
// then the main entry. A handle gives back only the references it took, and only once.
//
// Also here: HandlerIdHelper (handle ids, which double as the handle's generation) and GroupAssetHelper.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/load_base.h"
#include "content/load_task.h"
#include "engine/bundle.h"
#include "engine/object_ref.h"

namespace Vessa {

class AssetComponent;

class LoadHandlerBase : public std::enable_shared_from_this<LoadHandlerBase> {
 public:
  virtual ~LoadHandlerBase() = default;
  LoadHandlerBase(const LoadHandlerBase&) = delete;
  LoadHandlerBase& operator=(const LoadHandlerBase&) = delete;

  // True for a handle that the package keeps (the path table's, and scene handles); false for the
  // handles handed to callers.
  bool HaveHandler() const { return haveHandler_; }
  const std::string& AssetPath() const { return assetPath_; }
  // Key in the package's handle table; renewed each time a pooled handle is taken again.
  uint32_t UniqueId() const { return uniqueId_; }
  const std::string& BundlePackageName() const { return bundlePackageName_; }
  int32_t RefLoadFinishCount() const { return refLoadFinishCount_; }
  bool UnloadFinish() const { return unloadFinish_; }
  // The main entry's bundle, from which the asset is read.
  Engine::Bundle* FileBundle() const { return fileBundle_.Get(); }

  const std::shared_ptr<LoadBase>& MainEntry() const { return loadBase_; }
  const std::vector<std::shared_ptr<LoadDepend>>& LoadDepends() const { return loadDepends_; }
  const std::vector<std::shared_ptr<LoadFile>>& LoadDependFiles() const { return loadDependFiles_; }
  const std::vector<std::shared_ptr<LoadGroup>>& LoadDependGroups() const { return loadDependGroups_; }
  // Main entry, then the dependency, file and group entries.
  std::vector<std::shared_ptr<LoadBase>> EntriesInLoadOrder() const;
  bool HoldsReferences() const { return holdsReferences_; }

  // The release: gives the references back once and takes the handle out of its package's tables. Nothing
  // in load mode Develop; a second release is an error line.
  void UnLoad();
  virtual void ClearAsset() = 0;

  // Loads one entry asynchronously for this handle; the last of the handle's loaders completes baseTcs.
  void LoadAsyncLoader(const std::shared_ptr<LoadBase>& loadBase, const SignalSource& baseTcs);

 protected:
  LoadHandlerBase() = default;

  // Fills the entry lists from package P's tables.
  void Resolve(std::string_view dependMessage);
  // SubRefCount on every entry when the handle holds references; the lists are emptied either way.
  void GiveReferencesBack();
  // Begins the loads' holding of references: every entry's load takes one.
  void TakeReferences() { holdsReferences_ = !EntriesInLoadOrder().empty(); }

  bool haveHandler_ = true;
  std::string assetPath_;
  uint32_t uniqueId_ = 0;
  std::string bundlePackageName_;
  int32_t refLoadFinishCount_ = 0;
  bool unloadFinish_ = false;
  Engine::ObjectRef<Engine::Bundle> fileBundle_;
  std::shared_ptr<LoadBase> loadBase_;
  std::vector<std::shared_ptr<LoadDepend>> loadDepends_;
  std::vector<std::shared_ptr<LoadFile>> loadDependFiles_;
  std::vector<std::shared_ptr<LoadGroup>> loadDependGroups_;
  bool holdsReferences_ = false;
};

class HandlerIdHelper {
 public:
  // 1 for the first handle, then one more each time (0 is skipped should the counter wrap).
  static uint32_t GetUniqueId();
  static void Reset();

 private:
  static inline uint32_t handlerIdCounter_ = 0;
};

class GroupAssetHelper {
 public:
  // The first key, in list order, that occurs in the path; null when none does.
  static const std::string* IsGroupAsset(std::string_view assetPath, const std::vector<std::string>& loadGroupKey);
};

}  // namespace Vessa
