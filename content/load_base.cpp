/*
 * Turns a bundle file's bytes into an engine bundle and takes it down again, by a blocking path
 * and an asynchronous one. The blocking path runs ReadAndCreate and Settle in one call; the
 * asynchronous one passes through LoadBundleAsync, LoadDataFinish and the engine's creation
 * notification, which calls Settle. Both work on the BundleState, so a load through one entry is
 * seen by the others that share it. A synchronous call may overtake an asynchronous one, so late
 * arrivals compare the read generation, the pending request or the load state before they change
 * anything.
 */
#include "content/load_base.h"

#include <string>
#include <utility>

#include "content/asset_component.h"
#include "content/asset_log_helper.h"
#include "content/verify_helper.h"
#include "engine/log.h"

namespace Vessa {

// Without a shared state the entry makes its own, so state_ is never null and the methods use it
// unchecked.
LoadBase::LoadBase(LoadType loadType, std::string filePath, std::string bundleName, std::string bundlePackageName,
                   std::shared_ptr<const XorCipher> secretKey, std::shared_ptr<BundleState> shared)
    : FilePath(std::move(filePath)),
      BundleName(std::move(bundleName)),
      Type(loadType),
      packageName_(std::move(bundlePackageName)),
      secretKey_(std::move(secretKey)),
      state_(shared ? std::move(shared) : std::make_shared<BundleState>()) {}

int32_t LoadBase::RefCount() const { return state_->refCount; }
LoadState LoadBase::State() const { return state_->loadState; }
Engine::Bundle* LoadBase::LoadedBundle() const { return state_->loadedBundle.Get(); }

LoadFile::LoadFile(std::string filePath, std::string bundleName, std::vector<std::string> dependFileName,
                   std::string bundlePackageName, std::shared_ptr<const XorCipher> secretKey,
                   std::shared_ptr<BundleState> shared)
    : LoadBase(LoadType::File, std::move(filePath), std::move(bundleName), std::move(bundlePackageName),
               std::move(secretKey), std::move(shared)),
      DependFileName(std::move(dependFileName)) {}

LoadDepend::LoadDepend(std::string filePath, std::string bundleName, std::string bundlePackageName,
                       std::shared_ptr<const XorCipher> secretKey, std::shared_ptr<BundleState> shared)
    : LoadBase(LoadType::Depend, std::move(filePath), std::move(bundleName), std::move(bundlePackageName),
               std::move(secretKey), std::move(shared)) {}

LoadGroup::LoadGroup(std::string filePath, std::string bundleName, std::vector<std::string> dependFileName,
                     std::string bundlePackageName, std::shared_ptr<const XorCipher> secretKey,
                     std::shared_ptr<BundleState> shared)
    : LoadBase(LoadType::Group, std::move(filePath), std::move(bundleName), std::move(bundlePackageName),
               std::move(secretKey), std::move(shared)),
      DependFileName(std::move(dependFileName)) {}

namespace {

// An exception from a waiter is logged and ends here, so the remaining waiters in Settle still run
// and the entry still reaches the pool check.
void RunWaiter(const std::function<void()>& loaded) {
  if (!loaded) return;
  try {
    loaded();
  } catch (...) {
    Engine::Debug::LogCurrentException();
  }
}

}  // namespace

// --- References ------------------------------------------------------------------------------------------

void LoadBase::AddRefCount() {
  // The old value decides: going from 0 to 1 can find the bundle waiting for unloading, while
  // going from 1 to 2 cannot.
  const int32_t old = state_->refCount++;
  // Taken again while it waits for unloading: it leaves both pools.
  if (old == 0 && state_->loadState == LoadState::Finish) AssetComponent::SubPreUnLoadPool(*this);
}

void LoadBase::SubRefCount() {
  if (state_->refCount <= 0) {
    // Nobody holds it: giving back a reference that was never taken would let the next holder's take
    // look like a second one, and the cycle would unload a bundle in use.
    AssetLogHelper::LogError("资源未被加载，引用不可能减少\n" + FilePath);
    return;
  }
  --state_->refCount;
  // The count is already lowered here: a finished entry going from 2 to 1 stays as it is, one
  // going from 1 to 0 is queued for unloading.
  switch (state_->loadState) {
    case LoadState::Loading:
      // The end of the load looks at the count.
      AssetLogHelper::Log("资源加载中，等加载完成后再进入卸载逻辑\n" + FilePath);
      break;
    // UnLoad keeps the count, so a holder can still give back its reference after a forced unload;
    // the count falls, but there is no bundle to queue.
    case LoadState::NoLoad: AssetLogHelper::LogError("资源未被加载，引用不可能减少\n" + FilePath); break;
    case LoadState::Finish:
      if (state_->refCount <= 0) AssetComponent::AddPreUnLoadPool(shared_from_this());
      break;
  }
}

// --- Loading ---------------------------------------------------------------------------------------------

std::optional<std::string> LoadBase::ReadLocation() const {
  CheckedPath location = AssetComponent::BundleFileExistPath(packageName_, BundleName);
  if (!location.Ok()) {
    AssetLogHelper::LogError(location.Error);
    return std::nullopt;
  }
  return std::move(location.Path);
}

void LoadBase::LogInterrupted(const char* message) const {
  AssetLogHelper::LogError(std::string(message) + FilePath + "\n" + std::string(Engine::Bundle::kTypeName) +
                           "包名: " + BundleName);
}

void LoadBase::TakeFromPendingCreation(const char* message) {
  LogInterrupted(message);
  // The engine finishes the creation at once; the state and the waiters settle in its notification.
  state_->loadedBundle = state_->bundleCreateRequest->GetBundle();
}

// A refused location and a failed read both leave `data` empty and end in a null bundle. The state
// is not touched here, so callers must follow with Settle.
void LoadBase::ReadAndCreate() {
  std::optional<std::vector<uint8_t>> data;
  if (std::optional<std::string> location = ReadLocation())
    data = VerifyHelper::GetDecryptData(*location, secretKey_.get());
  state_->loadedBundle = data ? Engine::Bundle::LoadFromMemory(std::move(*data)) : nullptr;
}

// LoadBundle passes false because it has just taken a reference. The others pass true because
// SubRefCount does not pool a loading entry: if its only holder leaves during the load, the count
// is 0 here and this is where it gets queued.
void LoadBase::Settle(bool poolWhenFree) {
  state_->loadState = LoadState::Finish;
  // The loop runs over a local list, so a waiter that unloads the entry and loads it anew can
  // append to the member list without disturbing the iteration.
  std::vector<std::function<void()>> waiting = std::move(state_->loadFinishTasks);
  state_->loadFinishTasks.clear();
  // Kept alive by the caller's chain; a waiter may release the last handle on the package.
  const std::shared_ptr<LoadBase> self = shared_from_this();
  for (const auto& loaded : waiting) RunWaiter(loaded);
  // A waiter may have unloaded it again (a forced unload); only a finished entry waits in the pools.
  if (poolWhenFree && state_->loadState == LoadState::Finish && state_->refCount <= 0)
    AssetComponent::AddPreUnLoadPool(self);
}

// The reference is taken before any branch, so each call needs its own SubRefCount, also when the
// bundle was already there or the read fails.
void LoadBase::LoadBundle() {
  AddRefCount();
  if (state_->loadState == LoadState::Loading) {
    static constexpr const char* kInterrupted =
        "同步加载了正在异步加载的资源, 打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: ";
    // A request means the bytes have arrived and the engine is creating the bundle, so only that
    // creation has to be finished. Reading the file again would create the same bundle twice.
    if (state_->bundleCreateRequest) {
      TakeFromPendingCreation(kInterrupted);
      return;
    }
    LogInterrupted(kInterrupted);  // the bytes are still being read: read them now
  } else if (state_->loadState == LoadState::Finish) {
    return;
  }
  ++state_->readGeneration;  // the bytes of a read still under way are dropped when they arrive
  ReadAndCreate();
  // Waiters left by an interrupted asynchronous load are completed inside this synchronous call.
  Settle(false);
}

void LoadBase::AddWaiter(std::function<void()> loaded) {
  if (loaded) state_->loadFinishTasks.push_back(std::move(loaded));
}

// Only the first call starts a read. Three calls on an unloaded entry while that read is pending
// give one read, a count of 3 and three waiters.
void LoadBase::LoadBundleAsync(std::function<void()> loaded) {
  AddRefCount();
  if (state_->loadState == LoadState::Loading) {
    AddWaiter(std::move(loaded));
    return;
  }
  if (state_->loadState == LoadState::Finish) {
    // The callback runs before this call returns, so callers must have their own bookkeeping ready
    // beforehand.
    RunWaiter(loaded);
    return;
  }
  // The waiter is queued and the state set before the read starts, because the load can end within
  // this call: a refused location goes straight to LoadDataFinish.
  AddWaiter(std::move(loaded));
  state_->loadState = LoadState::Loading;
  // If this read gets generation 1 and a LoadBundle meanwhile raises it to 2, the callback below
  // finds 1 against 2 and drops its bytes.
  const uint64_t generation = ++state_->readGeneration;
  std::optional<std::string> location = ReadLocation();
  if (!location) {
    LoadDataFinish(std::nullopt);
    return;
  }
  VerifyHelper::GetDecryptDataAsync(*location, state_->loadProgress.get(), secretKey_,
                                    [self = shared_from_this(), generation](std::optional<std::vector<uint8_t>> data) {
                                      if (generation != self->state_->readGeneration)
                                        return;  // finished synchronously meanwhile
                                      self->LoadDataFinish(std::move(data));
                                    });
}

void LoadBase::LoadDataFinish(std::optional<std::vector<uint8_t>> data) {
  if (state_->loadState == LoadState::Finish) return;  // finished synchronously while the bytes were read
  // No bytes means no creation step; the waiters are still completed and find no bundle.
  if (!data) {
    state_->loadedBundle = nullptr;
    Settle(true);
    return;
  }
  auto request = Engine::Bundle::LoadFromMemoryAsync(std::move(*data));
  // Stored before the notification is registered, since the notification compares itself with this
  // member.
  state_->bundleCreateRequest = request;
  // The request is captured weakly: a strong reference in its own callback would keep the request
  // alive through itself.
  request->OnCompleted([self = shared_from_this(),
                        weak = std::weak_ptr<Engine::BundleCreateRequest>(request)](Engine::BundleCreateRequest& done) {
    // A notification whose request a later load has replaced, or that finds the entry no longer
    // loading, changes nothing.
    if (self->state_->bundleCreateRequest != weak.lock() || self->state_->loadState != LoadState::Loading) return;
    self->state_->loadedBundle = done.GetBundle();
    self->Settle(true);
  });
}

// On an entry never loaded this is a full blocking load. As no reference is taken, an entry with
// count 0 goes straight to the waiting pool.
void LoadBase::ForceLoadFinish() {
  if (state_->loadState == LoadState::Finish) return;
  if (state_->loadState == LoadState::Loading && state_->bundleCreateRequest) {
    TakeFromPendingCreation("触发强制加载, 打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: ");
    return;
  }
  ++state_->readGeneration;
  ReadAndCreate();
  Settle(true);
}

// --- Progress and unloading ------------------------------------------------------------------------------

void LoadBase::OpenProgress() {
  // The holder lives in the shared state, so opening it through one entry enables GetProgress for
  // the others on the same bundle.
  auto progress = std::make_unique<WebLoadProgress>();
  // A read already under way keeps reporting into the new holder.
  if (state_->loadState == LoadState::Loading && state_->loadProgress)
    progress->WeqOperation = state_->loadProgress->WeqOperation;
  state_->loadProgress = std::move(progress);
}

float LoadBase::GetProgress() const {
  if (!state_->loadProgress) {
    AssetLogHelper::LogError("未打开进度统计无法获取进度");
    return 0;
  }
  switch (state_->loadState) {
    case LoadState::NoLoad: return 0;
    // Also 1 after a failed read, so a full value does not prove that a bundle exists.
    case LoadState::Finish: return 1;
    case LoadState::Loading: break;
  }
  // A creation at 0.4 gives (0.4 + 1) * 0.5 = 0.7; a read at 0.5, before any request exists, gives
  // 0.25.
  if (state_->bundleCreateRequest) return (state_->bundleCreateRequest->Progress() + 1) * 0.5f;
  return state_->loadProgress->GetWebProgress() * 0.5f;
}

void LoadBase::UnLoad() {
  Engine::Debug::Log("调用 unload");
  // While an entry is loading, a non-null request is taken as the creation stage, so an old one
  // must not survive into the next load.
  state_->bundleCreateRequest.reset();
  if (Engine::Bundle* bundle = state_->loadedBundle.Get()) bundle->Unload(true);
  state_->loadedBundle = nullptr;
  state_->loadState = LoadState::NoLoad;
}

}  // namespace Vessa
