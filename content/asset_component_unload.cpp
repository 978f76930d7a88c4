// AssetComponent: the waiting pools, the tick with its unload cycle, and the releases.

#include <algorithm>
#include <string>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"
#include "content/bundle_runtime_info.h"
#include "content/load_base.h"
#include "content/load_handler.h"
#include "content/timer_await.h"
#include "engine/game_time.h"
#include "engine/log.h"

namespace Vessa {

namespace {

// True tells the caller to return at once; the log line has then been written.
bool RefusedInDevelop() {
  if (AssetComponentConfig::AssetLoadMode != AssetLoadMode::Develop) return false;
  AssetLogHelper::Log("AssetLoadMode = Develop 不需要卸载");
  return true;
}

}  // namespace

// --- The tick ------------------------------------------------------------------------------------------------

void AssetComponent::Tick() {
  // One time step drives everything in order: timers first, then the unload cycle when it is due,
  // then the download actions.
  const float dt = Engine::Time::DeltaTime();
  TimeAwaitHelper::Tick(dt);
  timer_ += dt;
  if (timer_ >= UnLoadCirculateTime) {
    // Set to zero instead of reduced by the interval: the overshoot is dropped, and a very long
    // frame still runs just one cycle.
    timer_ = 0;
    AutoAddToTrueUnLoadPool();
  }
  if (DownLoadActions().empty()) return;
  // Walks a copy, because actions may add or remove entries while they run. An action added during
  // this tick first runs in the next one.
  const auto actions = DownLoadActions();
  for (const auto& [token, action] : actions) {
    // One removed by an earlier callback of this tick does not run.
    const bool registered = std::any_of(DownLoadActions().begin(), DownLoadActions().end(),
                                        [token = token](const auto& a) { return a.first == token; });
    if (!registered) continue;
    try {
      // An exception from one action is logged, and the remaining actions still run in this tick.
      action(dt);
    } catch (...) {
      Engine::Debug::LogCurrentException();
    }
  }
}

AssetComponent::DownLoadActionList& AssetComponent::DownLoadActions() {
  // Allocated once and never deleted, so the list can still be used while static objects are
  // destroyed at exit.
  static auto* actions = new DownLoadActionList();
  return *actions;
}

int AssetComponent::AddDownLoadAction(std::function<void(float)> action) {
  const int token = nextDownLoadToken_++;
  DownLoadActions().emplace_back(token, std::move(action));
  return token;
}

void AssetComponent::RemoveDownLoadAction(int token) {
  DownLoadActionList& actions = DownLoadActions();
  const auto found = std::find_if(actions.begin(), actions.end(), [token](const auto& a) { return a.first == token; });
  // A token that is unknown or already removed is ignored, so removing twice does no harm.
  if (found == actions.end()) return;
  // Destroyed after the erase: what the action holds may remove further actions.
  const std::function<void(float)> removed = std::move(found->second);
  actions.erase(found);
}

// --- The waiting pools ---------------------------------------------------------------------------------------

void AssetComponent::AddPreUnLoadPool(const std::shared_ptr<LoadBase>& loadBase) { preUnLoadPool_.Add(loadBase); }

// Takes an entry back from unloading. It can be in both pools at once: left in the second it would
// be unloaded by the next cycle, left in the first it would be copied to the second again.
void AssetComponent::SubPreUnLoadPool(const LoadBase& loadBase) {
  preUnLoadPool_.Remove(loadBase);
  trueUnLoadPool_.Remove(loadBase);
}

// Gives each released entry a grace period of one to two intervals. Example with cycles at times T
// and 2T: an entry released at half of T is copied to the second pool at T and unloaded at 2T,
// unless SubPreUnLoadPool() takes it back before then.
void AssetComponent::AutoAddToTrueUnLoadPool() {
  // Unloading destroys objects whose callbacks may take entries again: each is checked as it comes.
  for (const auto& entry : trueUnLoadPool_.Snapshot()) {
    if (!trueUnLoadPool_.Remove(*entry)) continue;
    preUnLoadPool_.Remove(*entry);
    entry->UnLoad();
  }
  trueUnLoadPool_.Clear();
  // Entries that the unloads above have released are in the first pool by now and begin their wait
  // with the others.
  for (const auto& entry : preUnLoadPool_.Snapshot()) trueUnLoadPool_.Add(entry);
}

void AssetComponent::ForceUnLoadAll() {
  Engine::Debug::Log("调用卸载等待卸载资源 数量 = " + std::to_string(preUnLoadPool_.Count()) +
                     "  TrueUnLoadPool? = " + std::to_string(trueUnLoadPool_.Count()));
  // Nothing is lost by clearing this pool first: its entries come from the first pool and are
  // still in it, and that pool is walked in full below.
  trueUnLoadPool_.Clear();
  // Entries released by the callbacks of destroyed objects meanwhile stay for the cycle.
  for (const auto& entry : preUnLoadPool_.Snapshot()) {
    if (!preUnLoadPool_.Remove(*entry)) continue;
    Engine::Debug::Log("卸载 " + entry->FilePath);
    entry->UnLoad();
  }
}

void AssetComponent::UnloadWaitingOf(const BundleRuntimeInfo& info) {
  for (const auto& entry : preUnLoadPool_.Snapshot()) {
    // The snapshot does not follow changes, so the pool is asked again: unloading an earlier entry
    // may have taken this one out.
    if (entry->BundlePackageName() != info.BundlePackageName || !preUnLoadPool_.Contains(*entry)) continue;
    preUnLoadPool_.Remove(*entry);
    trueUnLoadPool_.Remove(*entry);
    entry->UnLoad();
  }
}

// --- Releases ------------------------------------------------------------------------------------------------

void AssetComponent::UnLoadByPath(std::string_view assetPath, PackageName bundlePackageName) {
  if (RefusedInDevelop()) return;
  const std::string package =
      bundlePackageName ? std::string(*bundlePackageName) : AssetComponentConfig::DefaultBundlePackageName;
  BundleRuntimeInfo* info = FindPackage(package);
  if (!info) {
    AssetLogHelper::LogError("没有找到这个分包: " + package);
    return;
  }
  // Only path-table handles are found here; a handle returned to a caller is released through that
  // handle or by one of the bulk releases.
  auto found = info->AllAssetLoadHandler.find(assetPath);
  if (found == info->AllAssetLoadHandler.end()) {
    AssetLogHelper::LogError("卸载没有找到这个资源的Handler: " + std::string(assetPath));
    return;
  }
  // Copied out of the table because UnLoad() may remove the entry that the iterator points to.
  const std::shared_ptr<LoadHandler> handler = found->second;
  handler->UnLoad();
}

// The kind selects the source: NoHandler takes the path table, All the whole id table, and
// HaveHandler those entries of the id table whose HaveHandler() returns false.
void AssetComponent::ReleaseHandles(BundleRuntimeInfo& info, HandleKind kind) {
  // Each release takes its handle out of the tables: walk a copy, in registration order.
  std::vector<std::shared_ptr<LoadHandlerBase>> handles;
  if (kind == HandleKind::NoHandler) {
    for (const auto& [path, handle] : info.AllAssetLoadHandler) handles.push_back(handle);
    std::sort(handles.begin(), handles.end(),
              [](const auto& a, const auto& b) { return a->UniqueId() < b->UniqueId(); });
  } else {
    for (const auto& [id, handle] : info.UnLoadHandler)
      if (kind == HandleKind::All || !handle->HaveHandler()) handles.push_back(handle);
  }
  for (const auto& handle : handles) handle->UnLoad();
  // A HaveHandler release leaves the path table alone. For the other two kinds its handles have
  // all been unloaded, so no later load may find them there.
  if (kind != HandleKind::HaveHandler) info.AllAssetLoadHandler.clear();
}

void AssetComponent::ReleaseAll(HandleKind kind) {
  if (RefusedInDevelop()) return;
  // Each name is looked up again, so a package that disappears during an earlier release is
  // skipped.
  for (const std::string& name : PackageNames())
    if (BundleRuntimeInfo* info = FindPackage(name)) ReleaseHandles(*info, kind);
}

void AssetComponent::ReleasePackage(std::string_view bundlePackageNames, HandleKind kind) {
  if (RefusedInDevelop()) return;
  BundleRuntimeInfo* info = FindPackage(bundlePackageNames);
  if (!info) {
    AssetLogHelper::Log("没有找到这个初始化的分包: " + std::string(bundlePackageNames));
    return;
  }
  ReleaseHandles(*info, kind);
}

void AssetComponent::UnLoadAllAssets() { ReleaseAll(HandleKind::All); }
void AssetComponent::UnLoadPackageAssets(std::string_view names) { ReleasePackage(names, HandleKind::All); }
void AssetComponent::UnLoadAllNoHandlerAssets() { ReleaseAll(HandleKind::NoHandler); }
void AssetComponent::UnLoadPackageNoHandlerAssets(std::string_view names) {
  ReleasePackage(names, HandleKind::NoHandler);
}
void AssetComponent::UnLoadAllHaveHandlerAssets() { ReleaseAll(HandleKind::HaveHandler); }
void AssetComponent::UnLoadPackageHaveHandlerAssets(std::string_view names) {
  ReleasePackage(names, HandleKind::HaveHandler);
}

}  // namespace Vessa
