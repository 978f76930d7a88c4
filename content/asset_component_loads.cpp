// AssetComponent: loads of assets (path-table and handle-returning), scenes and shaders.

#include <string>

#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "content/asset_log_helper.h"
#include "content/bundle_runtime_info.h"
#include "content/load_handler.h"
#include "content/load_scene_handler.h"
#include "engine/bundle.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace Vessa {

namespace {

bool IsDevelop() { return AssetComponentConfig::AssetLoadMode == AssetLoadMode::Develop; }

// Only an absent name falls back to the default package; a name that is given is used unchanged.
// The result is an owned string, so it outlives the caller's view.
std::string PackageOf(PackageName bundlePackageName) {
  return bundlePackageName ? std::string(*bundlePackageName) : AssetComponentConfig::DefaultBundlePackageName;
}

void RefuseInDevelop(std::string_view assetPath) {
  AssetLogHelper::LogError("加载资源: " + std::string(assetPath) + " 失败(资源加载Develop模式只能在编辑器下运行)");
}

void RefuseNotInitialised(const std::string& bundlePackageName) {
  AssetLogHelper::LogError(bundlePackageName + "分包没有初始化");
}

// A null bundle gives a null asset, so callers can pass on FileBundle() unchecked after a failed
// load.
Engine::Object* ReadAsset(Engine::Bundle* bundle, std::string_view assetPath, Engine::AssetType type) {
  return bundle ? bundle->LoadAsset(assetPath, type) : nullptr;
}

// The path table's handle of the path, made and registered on first use.
std::shared_ptr<LoadHandler> PathTableHandle(BundleRuntimeInfo& info, std::string_view assetPath) {
  // The key is the path alone, without the asset type: loads of one path in a package share a
  // handle even when they ask for different types.
  if (auto found = info.AllAssetLoadHandler.find(assetPath); found != info.AllAssetLoadHandler.end())
    return found->second;
  auto handler = LoadHandlerFactory::GetLoadHandler(assetPath, info.BundlePackageName, true, true);
  // The handle goes into two tables: by path for later loads and UnLoadByPath(), and by id so that
  // TearDown() and the releases that walk the id table reach it as well.
  info.AllAssetLoadHandler.emplace(std::string(assetPath), handler);
  info.UnLoadHandler.emplace(handler->UniqueId(), handler);
  return handler;
}

// A completed task with an empty reference, so that code awaiting a refused load goes on instead
// of waiting.
AssetTask<Engine::Object> NoAsset() { return AssetTask<Engine::Object>::FromResult(AssetRef()); }

}  // namespace

// Names the actual type as precisely as it can: an Engine::Asset reports its own name, a scene
// object becomes 'SceneObject' and anything else stays 'Object'. The exception is only built here;
// throwing it is left to the caller.
Engine::Exception AssetComponent::WrongTypeError(const Engine::Object& asset, Engine::AssetType wanted) {
  std::string_view type = "Object";
  if (const auto* a = dynamic_cast<const Engine::Asset*>(&asset))
    type = a->TypeName();
  else if (dynamic_cast<const Engine::SceneObject*>(&asset))
    type = "SceneObject";
  return Engine::Exception("System.InvalidCastException", "Unable to cast object of type '" + std::string(type) +
                                                              "' to type '" +
                                                              std::string(Engine::AssetTypeName(wanted)) + "'.");
}

// Second stage of the awaitable loads, run once the handle's bundles are there: it starts the
// asset read and passes the asset, or null, to the callback. Without a request the callback runs
// before this function returns, so callers must have their state in order before the call.
void AssetComponent::ReadAssetAsync(const std::shared_ptr<LoadHandler>& handler, std::string_view assetPath,
                                    Engine::AssetType type, std::function<void(Engine::Object*)> read) {
  Engine::Bundle* bundle = handler->FileBundle();
  std::shared_ptr<Engine::AssetLoadRequest> request = bundle ? bundle->LoadAssetAsync(assetPath, type) : nullptr;
  if (!request) {  // no bundle (a missing path, a failed read): nothing to read
    read(nullptr);
    return;
  }
  // The callback is moved into the request's own callback because the read can finish after this
  // function has returned.
  request->OnCompleted([read = std::move(read)](Engine::AssetLoadRequest& done) { read(done.GetAsset()); });
}

// --- Path-table loads ----------------------------------------------------------------------------------------

Engine::Object* AssetComponent::Load(std::string_view assetPath, PackageName bundlePackageName) {
  return LoadFromPathTable(assetPath, bundlePackageName, Engine::AssetType::Any);
}

AssetTask<Engine::Object> AssetComponent::LoadAsync(std::string_view assetPath, PackageName bundlePackageName) {
  return LoadAsyncFromPathTable(assetPath, bundlePackageName, Engine::AssetType::Any);
}

// Serves a blocking load through the shared handle of the path, whatever state an earlier load
// left it in. A refused load and a failed read both come back as null; the refusals are logged
// here.
Engine::Object* AssetComponent::LoadFromPathTable(std::string_view assetPath, PackageName bundlePackageName,
                                                  Engine::AssetType type) {
  if (IsDevelop()) {
    RefuseInDevelop(assetPath);
    return nullptr;
  }
  const std::string package = PackageOf(bundlePackageName);
  BundleRuntimeInfo* info = FindPackage(package);
  if (!info) {
    RefuseNotInitialised(package);
    return nullptr;
  }
  // This copy of the shared pointer keeps the handle alive for the whole call, even if its table
  // entry is removed during the load.
  const std::shared_ptr<LoadHandler> handler = PathTableHandle(*info, assetPath);
  switch (handler->GetLoadState()) {
    case LoadState::Loading:
      // Finishes the awaitable load of the path at once rather than loading twice.
      handler->ForceAsyncLoadFinish();
      // This caller needs the asset before returning, so it is read here without relying on the
      // awaitable load's own read. That load's callback may still set the asset on the same handle
      // later and is what completes its waiters.
      handler->SetAsset(ReadAsset(handler->FileBundle(), assetPath, type));
      break;
    case LoadState::Finish:
      // Bundles there, the awaitable load's asset read still under way: read it now.
      if (!handler->Asset() && handler->AssetReadPending())
        handler->SetAsset(ReadAsset(handler->FileBundle(), assetPath, type));
      // With no read pending the stored result stands, so a null asset left by a failed read is
      // returned again and not retried.
      break;
    case LoadState::NoLoad:
      handler->Load();
      handler->SetAsset(ReadAsset(handler->FileBundle(), assetPath, type));
      break;
  }
  return handler->Asset();
}

// Merges overlapping loads of one path into one. Example: two calls follow each other before
// anything has completed. The first finds NoLoad, queues its waiter and starts the load; the
// second finds Loading and only queues its waiter. When the asset read ends, both tasks complete
// from the same handle. A call after that gets a completed task at once.
AssetTask<Engine::Object> AssetComponent::LoadAsyncFromPathTable(std::string_view assetPath,
                                                                 PackageName bundlePackageName,
                                                                 Engine::AssetType type) {
  if (IsDevelop()) {
    RefuseInDevelop(assetPath);
    return NoAsset();
  }
  const std::string package = PackageOf(bundlePackageName);
  BundleRuntimeInfo* info = FindPackage(package);
  if (!info) {
    RefuseNotInitialised(package);
    return NoAsset();
  }
  const std::shared_ptr<LoadHandler> handler = PathTableHandle(*info, assetPath);
  LoadTaskSource<AssetRef> mine;
  // The waiter asks the handle for its asset when it runs, not now, so it delivers what the
  // finished read has stored. It also holds the handle, which therefore lives at least as long as
  // the waiter.
  auto waiter = [handler, mine] { mine.SetResult(AssetRef(handler->Asset())); };
  switch (handler->GetLoadState()) {
    case LoadState::NoLoad:
      // The waiter is queued and the pending flag set before LoadAsync(), so the order holds even
      // if the load completes inside that call; a waiter added afterwards could miss
      // CompleteAwaitTasks().
      handler->AddAwaitTask(std::move(waiter));
      handler->BeginInFlight();
      handler->SetAssetReadPending(true);
      // The path is copied into a string because the caller's view may no longer be valid when the
      // bundles are ready.
      handler->LoadAsync().OnCompleted([handler, path = std::string(assetPath), type](const SignalTask&) {
        ReadAssetAsync(handler, path, type, [handler](Engine::Object* asset) {
          // The order matters: the asset is stored and the flag cleared before the waiters run, so
          // a waiter that loads the same path again finds a finished handle instead of queueing
          // for a completion that is already under way. EndInFlight() comes last and closes the
          // span that BeginInFlight() opened.
          handler->SetAsset(asset);
          handler->SetAssetReadPending(false);
          handler->CompleteAwaitTasks();
          handler->EndInFlight();
        });
      });
      return mine.Task();
    case LoadState::Loading: handler->AddAwaitTask(std::move(waiter)); return mine.Task();
    case LoadState::Finish:
      if (handler->AssetReadPending()) {  // the asset read has not completed: wait for it with the others
        handler->AddAwaitTask(std::move(waiter));
        return mine.Task();
      }
      break;
  }
  // Reached only for a finished handle with no read pending, so the task is complete from the
  // start.
  return AssetTask<Engine::Object>::FromResult(AssetRef(handler->Asset()));
}

// --- Handle-returning loads ----------------------------------------------------------------------------------

Engine::Object* AssetComponent::Load(LoadHandlerRef& handler, std::string_view assetPath, bool isPool,
                                     PackageName bundlePackageName) {
  return LoadWithHandler(handler, assetPath, isPool, bundlePackageName, Engine::AssetType::Any);
}

AssetTask<Engine::Object> AssetComponent::LoadAsync(LoadHandlerRef& handler, std::string_view assetPath, bool isPool,
                                                    PackageName bundlePackageName) {
  return LoadAsyncWithHandler(handler, assetPath, isPool, bundlePackageName, Engine::AssetType::Any);
}

// Makes a new handle for each call and enters it in the id table only. Two loads of one path
// therefore give two handles, each unloaded on its own, and neither is found by UnLoadByPath().
Engine::Object* AssetComponent::LoadWithHandler(LoadHandlerRef& handler, std::string_view assetPath, bool isPool,
                                                PackageName bundlePackageName, Engine::AssetType type) {
  const std::string package = PackageOf(bundlePackageName);
  if (IsDevelop()) {
    // The caller still gets a handle in Develop mode, but one that is entered in no package table
    // and for which no load is started.
    auto develop = LoadHandlerFactory::GetLoadHandler(assetPath, package, false, isPool);
    handler = LoadHandlerRef(develop);
    RefuseInDevelop(assetPath);
    develop->InvokeCompleteCallbacks();
    return develop->Asset();
  }
  BundleRuntimeInfo* info = FindPackage(package);
  if (!info) {
    RefuseNotInitialised(package);
    // Overwrites the caller's reference, so that it does not go on naming the handle of an earlier
    // load.
    handler = LoadHandlerRef();
    return nullptr;
  }
  if (type == Engine::AssetType::Any)
    Engine::Debug::Log("assetPath = " + std::string(assetPath) + "   bundlePackageName = " + package);
  auto fresh = LoadHandlerFactory::GetLoadHandler(assetPath, package, false, isPool);
  info->UnLoadHandler.emplace(fresh->UniqueId(), fresh);
  // The caller's reference is set before the load starts, so it already names the new handle when
  // the complete callbacks run.
  handler = LoadHandlerRef(fresh);
  fresh->Load();
  fresh->SetAsset(ReadAsset(fresh->FileBundle(), assetPath, type));
  // Runs after SetAsset(), so that the callbacks see the asset of this load.
  fresh->InvokeCompleteCallbacks();
  return fresh->Asset();
}

AssetTask<Engine::Object> AssetComponent::LoadAsyncWithHandler(LoadHandlerRef& handler, std::string_view assetPath,
                                                               bool isPool, PackageName bundlePackageName,
                                                               Engine::AssetType type) {
  const std::string package = PackageOf(bundlePackageName);
  if (IsDevelop()) {
    auto develop = LoadHandlerFactory::GetLoadHandler(assetPath, package, false, isPool);
    handler = LoadHandlerRef(develop);
    RefuseInDevelop(assetPath);
    AssetTask<Engine::Object> none = NoAsset();
    develop->InvokeCompleteCallbacks();
    return none;
  }
  BundleRuntimeInfo* info = FindPackage(package);
  if (!info) {
    RefuseNotInitialised(package);
    handler = LoadHandlerRef();
    return NoAsset();
  }
  auto fresh = LoadHandlerFactory::GetLoadHandler(assetPath, package, false, isPool);
  // Registered before the load begins, so a teardown of the package while the load is running
  // finds this handle too.
  info->UnLoadHandler.emplace(fresh->UniqueId(), fresh);
  handler = LoadHandlerRef(fresh);
  LoadTaskSource<AssetRef> finishTcs;
  LoadAsyncTcs(fresh, assetPath, finishTcs, type);
  return finishTcs.Task();
}

// Chains the bundle load and the asset read, then settles the task source. It needs neither the
// waiter list nor the pending flag of the path-table load, because each handle made by
// LoadAsyncWithHandler() serves a single load. A null handle completes the task with an empty
// reference.
void AssetComponent::LoadAsyncTcs(const std::shared_ptr<LoadHandler>& handlerRef, std::string_view assetPath,
                                  const LoadTaskSource<AssetRef>& finishTcs, Engine::AssetType type) {
  if (!handlerRef) {
    finishTcs.SetResult(AssetRef());
    return;
  }
  handlerRef->BeginInFlight();
  handlerRef->LoadAsync().OnCompleted(
      [handler = handlerRef, path = std::string(assetPath), finishTcs, type](const SignalTask&) {
        ReadAssetAsync(handler, path, type, [handler, finishTcs](Engine::Object* asset) {
          handler->SetAsset(asset);
          // The handle's own callbacks run before the awaiting code gets its result, and the
          // in-flight span closes after both.
          handler->InvokeCompleteCallbacks();
          finishTcs.SetResult(AssetRef(asset));
          handler->EndInFlight();
        });
      });
}

// --- Scenes ------------------------------------------------------------------------------------------------------

LoadSceneHandlerRef AssetComponent::LoadScene(std::string_view scenePath, PackageName bundlePackageName) {
  const std::string package = PackageOf(bundlePackageName);
  BundleRuntimeInfo* info = FindPackage(package);
  // Develop mode passes without a package: it returns a handle that is entered in no table and
  // loads no bundle.
  if (!IsDevelop() && !info) {
    RefuseNotInitialised(package);
    return {};
  }
  auto handler = std::make_shared<LoadSceneHandler>(scenePath, package);
  if (IsDevelop()) return LoadSceneHandlerRef(handler);
  // Entered by id before the bundle load, so that TearDown() and the releases can find it.
  info->UnLoadHandler.emplace(handler->UniqueId(), handler);
  handler->LoadSceneBundle();
  return LoadSceneHandlerRef(handler);
}

// Delivers the handle only once its bundles have finished loading. A caller that needs the handle
// while the load is running uses the overload that fills a reference.
LoadTask<LoadSceneHandlerRef> AssetComponent::LoadSceneAsync(std::string_view scenePath,
                                                             PackageName bundlePackageName) {
  const std::string package = PackageOf(bundlePackageName);
  BundleRuntimeInfo* info = FindPackage(package);
  if (!IsDevelop() && !info) {
    RefuseNotInitialised(package);
    return LoadTask<LoadSceneHandlerRef>::FromResult({});
  }
  auto handler = std::make_shared<LoadSceneHandler>(scenePath, package);
  if (IsDevelop()) return LoadTask<LoadSceneHandlerRef>::FromResult(LoadSceneHandlerRef(handler));
  info->UnLoadHandler.emplace(handler->UniqueId(), handler);
  SignalSource finishTask;
  LoadTaskSource<LoadSceneHandlerRef> result;
  handler->LoadSceneBundleAsync(finishTask);
  finishTask.Task().OnCompleted(
      [result, ref = LoadSceneHandlerRef(handler)](const SignalTask&) { result.SetResult(ref); });
  return result.Task();
}

SignalTask AssetComponent::LoadSceneAsync(LoadSceneHandlerRef& loadSceneHandler, std::string_view scenePath,
                                          PackageName bundlePackageName) {
  const std::string package = PackageOf(bundlePackageName);
  BundleRuntimeInfo* info = FindPackage(package);
  if (!IsDevelop() && !info) {
    RefuseNotInitialised(package);
    loadSceneHandler = LoadSceneHandlerRef();
    return {};
  }
  auto handler = std::make_shared<LoadSceneHandler>(scenePath, package);
  // Handed out before the load starts, so the caller can use the handle while the returned task,
  // which carries no handle itself, is still pending.
  loadSceneHandler = LoadSceneHandlerRef(handler);
  if (IsDevelop()) return SignalTask::FromResult({});
  info->UnLoadHandler.emplace(handler->UniqueId(), handler);
  SignalSource finishTask;
  handler->LoadSceneBundleAsync(finishTask);
  return finishTask.Task();
}

// --- Shaders -----------------------------------------------------------------------------------------------------

Engine::ShaderRecord* AssetComponent::LoadShader(std::string_view shaderPath, PackageName bundlePackageName) {
  if (IsDevelop()) {
    AssetLogHelper::LogError("资源加载Develop模式只能在编辑器下运行");
    return nullptr;
  }
  const std::string package = PackageOf(bundlePackageName);
  BundleRuntimeInfo* info = FindPackage(package);
  if (!info) {
    AssetLogHelper::LogError("加载Shader没有此分包: " + package);
    return nullptr;
  }
  // Shaders come only from the package's shader bundle, which is loaded at the end of
  // Initialize(). A package without one gives null and no log line, because having no such bundle
  // is allowed.
  Engine::Bundle* shaders = info->Shader.Get();
  return shaders ? shaders->LoadShader(shaderPath) : nullptr;
}

AssetTask<Engine::ShaderRecord> AssetComponent::LoadShaderAsync(std::string_view shaderPath,
                                                                PackageName bundlePackageName) {
  using Task = AssetTask<Engine::ShaderRecord>;
  if (IsDevelop()) {
    AssetLogHelper::LogError("资源加载Develop模式只能在编辑器下运行");
    return Task::FromResult({});
  }
  const std::string package = PackageOf(bundlePackageName);
  BundleRuntimeInfo* info = FindPackage(package);
  if (!info) {
    AssetLogHelper::LogError("加载Shader没有此分包: " + package);
    return {};
  }
  Engine::Bundle* shaders = info->Shader.Get();
  // A missing shader bundle and a missing request are treated alike: both end in a completed task
  // with an empty result.
  auto request = shaders ? shaders->LoadAssetAsync(shaderPath, Engine::AssetType::Shader) : nullptr;
  if (!request) return Task::FromResult({});
  LoadTaskSource<Engine::ObjectRef<Engine::ShaderRecord>> result;
  request->OnCompleted([result](Engine::AssetLoadRequest& done) {
    result.SetResult(Engine::ObjectRef<Engine::ShaderRecord>(done.GetAsset<Engine::ShaderRecord>()));
  });
  return result.Task();
}

}  // namespace Vessa
