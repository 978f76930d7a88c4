#pragma once
// LoadHandler: the handle of one asset load, with the loaded asset, a load state, completion callbacks
// and the waiters of a shared path-table load. LoadHandlerFactory hands handles out and keeps released
// poolable ones for reuse.
//
// A handle released while its asynchronous load is under way gives its references back at once, but stays
// out of the pool until that load has ended and its waiters have been completed, so the load never writes
// into a handle that someone else has taken meanwhile. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "content/load_handler_base.h"
#include "content/load_state.h"
#include "content/load_task.h"
#include "engine/object.h"
#include "engine/object_ref.h"

namespace Vessa {

class LoadHandler final : public LoadHandlerBase {
 public:
  using CompletedCallback = std::function<void(LoadHandler&)>;

  explicit LoadHandler(bool isPool);

  const bool isPool;  // returns to the factory's pool when released
  // The loaded asset; none before it is read, once released, and once destroyed.
  Engine::Object* Asset() const { return asset_.Get(); }
  LoadState GetLoadState() const { return loadState_; }

  // A new path, package and id; resolved unless in load mode Develop.
  void Init(std::string_view assetPath, std::string_view bundlePackageName, bool haveHandler);

  // Loads every entry now, taking one reference on each.
  void Load();
  // Finishes a running asynchronous load now (its references are taken already).
  void ForceAsyncLoadFinish();
  // Loads every entry asynchronously, taking one reference on each; completes when all are there.
  SignalTask LoadAsync();

  void ClearAsset() override;

  // The event `Completed`: a callback added once the asset is there runs at once and is not kept.
  // Returns a token for RemoveCompleted (0 when it ran at once).
  int AddCompleted(CompletedCallback callback);
  void RemoveCompleted(int token);
  size_t CompletedCount() const { return completeCallback_.size(); }

 private:
  friend class AssetComponent;

  void SetAsset(Engine::Object* asset) { asset_ = asset; }
  // Calls and clears the completion callbacks (taken out first: a callback may add more).
  void InvokeCompleteCallbacks();
  void AddAwaitTask(std::function<void()> waiter) { awaitTasks_.push_back(std::move(waiter)); }
  // Completes and clears the waiters of a path-table load, in the order they asked.
  void CompleteAwaitTasks();
  // An asynchronous load or asset read of this handle is under way; the last end of one recycles a
  // handle released meanwhile.
  void BeginInFlight() { ++inFlight_; }
  void EndInFlight();
  bool AssetReadPending() const { return assetReadPending_; }
  void SetAssetReadPending(bool pending) { assetReadPending_ = pending; }
  std::shared_ptr<LoadHandler> Self() { return std::static_pointer_cast<LoadHandler>(shared_from_this()); }

  Engine::ObjectRef<Engine::Object> asset_;
  LoadState loadState_ = LoadState::NoLoad;
  std::vector<std::pair<int, CompletedCallback>> completeCallback_;
  int nextCallbackToken_ = 1;
  std::vector<std::function<void()>> awaitTasks_;
  int inFlight_ = 0;
  bool recyclePending_ = false;
  bool assetReadPending_ = false;
};

class LoadHandlerFactory {
 public:
  // With isPool and a pooled handle, the oldest pooled one, given a new path, package and id; otherwise a
  // new one. A handle asked for with isPool false never comes from, nor goes to, the pool.
  static std::shared_ptr<LoadHandler> GetLoadHandler(std::string_view assetPath, std::string_view bundlePackageName,
                                                     bool haveHandler, bool isPool);
  static std::shared_ptr<LoadHandler> CreateLoadHandler(std::string_view assetPath, std::string_view bundlePackageName,
                                                        bool haveHandler, bool isPool);
  static void EnterPool(std::shared_ptr<LoadHandler> handler);
  static size_t PoolCount() { return loadHandlerPool_.size(); }
  static void Reset() { loadHandlerPool_.clear(); }

 private:
  static inline std::deque<std::shared_ptr<LoadHandler>> loadHandlerPool_;
};

}  // namespace Vessa
