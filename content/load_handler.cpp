/*
 * Runs the life of a handle on one asset: Init binds it to a path and package, the load methods
 * bring in the bundles of its entries, and ClearAsset gives them back. The factory reuses pooled
 * handles before it creates new ones, and Init wipes what the previous use left. A handle released
 * during an asynchronous load is not pooled at once: inFlight_ counts the running loads, and
 * EndInFlight completes the cleanup when the last one ends.
 */
#include "content/load_handler.h"

#include <string>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"
#include "content/bundle_runtime_info.h"
#include "engine/log.h"

namespace Vessa {

namespace {

// Keeps one throwing callback from stopping those after it; the exception is logged instead.
template <class F>
void RunGuarded(const F& f) {
  try {
    f();
  } catch (...) {
    Engine::Debug::LogCurrentException();
  }
}

}  // namespace

LoadHandler::LoadHandler(bool isPool) : isPool(isPool) {}

void LoadHandler::Init(std::string_view assetPath, std::string_view bundlePackageName, bool haveHandler) {
  assetPath_ = std::string(assetPath);
  // The new id is what makes each HandlerRef from an earlier use of this handle stale.
  uniqueId_ = HandlerIdHelper::GetUniqueId();
  bundlePackageName_ = std::string(bundlePackageName);
  loadState_ = LoadState::NoLoad;
  unloadFinish_ = false;
  haveHandler_ = haveHandler;
  asset_ = nullptr;
  fileBundle_ = nullptr;
  refLoadFinishCount_ = 0;
  completeCallback_.clear();
  awaitTasks_.clear();
  assetReadPending_ = false;
  recyclePending_ = false;
  // In this mode no bundle entries are resolved; the lists are emptied because a pooled handle may
  // still carry those of its last use.
  if (AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop) {
    loadBase_.reset();
    loadDepends_.clear();
    loadDependFiles_.clear();
    loadDependGroups_.clear();
    holdsReferences_ = false;
    return;
  }
  Resolve("依赖的资源没有找到对应的类: ");
}

void LoadHandler::Load() {
  // The entries and the main one are held in locals because LoadBundle can run waiters of other
  // loads, and one of them may release this handle and empty its lists.
  const auto entries = EntriesInLoadOrder();
  const std::shared_ptr<LoadBase> main = loadBase_;
  TakeReferences();
  for (const auto& entry : entries) entry->LoadBundle();
  loadState_ = LoadState::Finish;
  // Null when no main entry was resolved or its read failed; the handle counts as finished either
  // way.
  fileBundle_ = main ? main->LoadedBundle() : nullptr;
}

// Takes no references, in line with ForceLoadFinish: it completes a load whose references were
// taken when it began.
void LoadHandler::ForceAsyncLoadFinish() {
  const auto entries = EntriesInLoadOrder();
  const std::shared_ptr<LoadBase> main = loadBase_;
  for (const auto& entry : entries) entry->ForceLoadFinish();
  loadState_ = LoadState::Finish;
  fileBundle_ = main ? main->LoadedBundle() : nullptr;
}

SignalTask LoadHandler::LoadAsync() {
  loadState_ = LoadState::Loading;
  const auto entries = EntriesInLoadOrder();
  TakeReferences();
  // Two signals are used so that the handle's own state is settled first: `baseTcs` stands for the
  // entries, `done` is what the caller waits for.
  SignalSource done;
  SignalSource baseTcs;
  BeginInFlight();
  // The main entry is kept for the end of the load: a release meanwhile empties the handle's lists.
  baseTcs.Task().OnCompleted([self = Self(), main = loadBase_, done](const SignalTask&) {
    if (self->loadState_ != LoadState::Finish) {  // else a synchronous load finished the handle meanwhile
      self->loadState_ = LoadState::Finish;
      self->fileBundle_ = main ? main->LoadedBundle() : nullptr;
    }
    // Must come before EndInFlight, which may clear the asset and pool the handle while waiters
    // still need it.
    done.SetResult({});
    self->EndInFlight();
  });
  // Set to the full number before the loop, since an entry that is already loaded reports back
  // during its own LoadBundleAsync call.
  refLoadFinishCount_ = static_cast<int32_t>(entries.size());
  if (entries.empty()) baseTcs.SetResult({});  // nothing resolved: done at once, with no asset
  for (const auto& entry : entries) LoadAsyncLoader(entry, baseTcs);
  return done.Task();
}

void LoadHandler::ClearAsset() {
  asset_ = nullptr;
  fileBundle_ = nullptr;
  loadState_ = LoadState::NoLoad;
  // Done ahead of the lookups below, so their early returns do not keep the bundles referenced.
  GiveReferencesBack();
  BundleRuntimeInfo* info = AssetComponent::FindPackage(bundlePackageName_);
  if (!info) {
    AssetLogHelper::LogError("没要找到分包的信息: " + bundlePackageName_);
    return;
  }
  if (haveHandler_) {
    auto cached = info->AllAssetLoadHandler.find(assetPath_);
    // The cache may by now hold a different handle under the same path; that one must stay.
    if (cached == info->AllAssetLoadHandler.end() || cached->second.get() != this) {
      AssetLogHelper::LogError("没要找到缓存的LoadHandler: " + assetPath_);
      return;
    }
    info->AllAssetLoadHandler.erase(cached);
  }
  completeCallback_.clear();
  if (!isPool) return;
  if (inFlight_ > 0)
    recyclePending_ = true;  // pooled once the running load has served its waiters
  else
    LoadHandlerFactory::EnterPool(Self());
}

void LoadHandler::EndInFlight() {
  // With two loads running and a release in between, the first end lowers the count to 1 and
  // returns; the second reaches 0, cleans up and pools the handle.
  if (--inFlight_ > 0) return;
  inFlight_ = 0;
  if (!unloadFinish_) return;
  // Released while loading: the waiters have had the asset; now the handle is as a release leaves it.
  asset_ = nullptr;
  fileBundle_ = nullptr;
  loadState_ = LoadState::NoLoad;
  completeCallback_.clear();
  awaitTasks_.clear();
  assetReadPending_ = false;
  if (recyclePending_) {
    recyclePending_ = false;
    LoadHandlerFactory::EnterPool(Self());
  }
}

// With the asset already there the callback runs inside this call and nothing is stored. The
// result 0 then means, as for an empty callback, that there is nothing to remove.
int LoadHandler::AddCompleted(CompletedCallback callback) {
  if (!callback) return 0;
  if (Asset()) {
    callback(*this);
    return 0;
  }
  // Init leaves this counter running, so a token kept from an earlier use does not match a
  // callback of the next.
  const int token = nextCallbackToken_++;
  completeCallback_.emplace_back(token, std::move(callback));
  return token;
}

// A token that is unknown, or whose callback has already run, is ignored.
void LoadHandler::RemoveCompleted(int token) {
  for (auto it = completeCallback_.begin(); it != completeCallback_.end(); ++it)
    if (it->first == token) {
      completeCallback_.erase(it);
      return;
    }
}

void LoadHandler::InvokeCompleteCallbacks() {
  // Taking the list out first lets a callback add others without disturbing the loop. Each runs
  // once, and removing one during the loop no longer stops it.
  auto callbacks = std::move(completeCallback_);
  completeCallback_.clear();
  for (const auto& entry : callbacks) RunGuarded([&] { entry.second(*this); });
}

void LoadHandler::CompleteAwaitTasks() {
  // A waiter that waits again joins the new list and is not run in this round.
  auto waiting = std::move(awaitTasks_);
  awaitTasks_.clear();
  for (const auto& waiter : waiting) RunGuarded(waiter);
}

// --- The factory -------------------------------------------------------------------------------------------

std::shared_ptr<LoadHandler> LoadHandlerFactory::GetLoadHandler(std::string_view assetPath,
                                                                std::string_view bundlePackageName, bool haveHandler,
                                                                bool isPool) {
  // Handles leave at the front and enter at the back, so the one that has rested longest is reused
  // first. Requests with `isPool` false pass the pool by.
  if (isPool && !loadHandlerPool_.empty()) {
    std::shared_ptr<LoadHandler> handler = std::move(loadHandlerPool_.front());
    loadHandlerPool_.pop_front();
    handler->Init(assetPath, bundlePackageName, haveHandler);
    return handler;
  }
  return CreateLoadHandler(assetPath, bundlePackageName, haveHandler, isPool);
}

std::shared_ptr<LoadHandler> LoadHandlerFactory::CreateLoadHandler(std::string_view assetPath,
                                                                   std::string_view bundlePackageName, bool haveHandler,
                                                                   bool isPool) {
  auto handler = std::make_shared<LoadHandler>(isPool);
  handler->Init(assetPath, bundlePackageName, haveHandler);
  return handler;
}

// A handle must enter once per release: the list is not searched for duplicates, and a second
// entry would give two callers the same handle.
void LoadHandlerFactory::EnterPool(std::shared_ptr<LoadHandler> handler) {
  if (handler) loadHandlerPool_.push_back(std::move(handler));
}

}  // namespace Vessa
