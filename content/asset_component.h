#pragma once
// AssetComponent: the bundle manager. A static class, main thread only.
//
// Contents: read locations · packages · path-table loads · handle-returning loads · scenes and shaders ·
// waiting pools and the tick · releases · engine reset.
//
// Packages. Initialize reads a package's "FileLogs.txt", "DependLogs.txt" and "GroupLogs.txt" into a
// BundleRuntimeInfo and loads its shader bundle; every load looks the package up by name. A package name of
// none (std::nullopt) means AssetComponentConfig::DefaultBundlePackageName, except where noted.
//
// Two ways of holding what was loaded:
//   path-table loads (Load(path), LoadAsync(path)) share one pooled handle per asset path, kept by the
//   package and released with UnLoadByPath or a package-wide release;
//   handle-returning loads (Load(handler, ...), LoadAsync(handler, ...)) give the caller a fresh handle of
//   its own, registered for the package-wide releases, which the caller releases with handler.UnLoad().
//
// Awaitable loads return a LoadTask (content/load_task.h): completed in a later frame, inside the engine's
// web-request or bundle notifications; already completed when there is nothing to wait for (a path missing
// from the package's logs completes at once with none). Results are weak references to engine objects:
// an asset destroyed since (its bundle unloaded) reads as none.
//
// Failures: refusals (load mode Develop, a package that is not initialised, a path or name that is missing
// or unsafe) are lines through AssetLogHelper and give none, false or no task. Typed loads throw (or fail
// their task with) System.InvalidCastException when the asset they meet is of another type.
//
// Unloading. Holders never unload bundles. An entry whose count falls to 0 waits in PreUnLoadPool; every
// 5 seconds of ticks the cycle unloads the entries of TrueUnLoadPool and copies PreUnLoadPool into it, so a
// bundle is unloaded 5 to 10 seconds after its release unless it is taken again first. Tick must be called
// once per frame (the update component does).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "content/handler_ref.h"
#include "content/load_task.h"
#include "content/package_paths.h"
#include "content/unload_pool.h"
#include "engine/bundle.h"
#include "engine/bundle_asset.h"
#include "engine/exception.h"
#include "engine/object_ref.h"

namespace Vessa {

class BundleRuntimeInfo;
class LoadBase;

// A package name; none means the default package.
using PackageName = std::optional<std::string_view>;
using AssetRef = Engine::ObjectRef<Engine::Object>;
template <class T>
using AssetTask = LoadTask<Engine::ObjectRef<T>>;

class AssetComponent {
 public:
  AssetComponent() = delete;

  // --- Read locations ------------------------------------------------------------------------------------
  // Where a package file is read from: in load mode Local the shipped copy; otherwise "file://" and the
  // writable copy when it exists, else the shipped copy. Names with "\" are read from the sub-folders that
  // downloads write; a name that could leave the package folder is refused (the error text to log).
  static CheckedPath BundleFileExistPath(std::string_view bundlePackageName, std::string_view fileName);

  // --- Packages (names used exactly: no default package) -------------------------------------------------
  // True once the package is ready. secretKey none or empty: not encrypted. False with a line in load mode
  // Develop, for a package already registered (also one whose initialisation failed, until it is torn
  // down), and when a log cannot be read; a log with a repeated key or a short entry fails the task.
  static LoadTask<bool> Initialize(std::string_view bundlePackageName,
                                   std::optional<std::string> secretKey = std::nullopt);
  // Loads the package's shader bundle ("shader_" + the name in lower case) into its record; completes
  // without one when there is none.
  static SignalTask LoadShader(std::string_view bundlePackageName);
  // UnInitializePackage, then ForceUnLoadAll; nothing but a line in load mode Develop.
  static void UnInitialize(std::string_view bundlePackageName);
  // Releases every handle of the package, unloads its shader bundle and its waiting entries, and removes it.
  static void UnInitializePackage(std::string_view bundlePackageName);
  static void UnInitializeAll();

  // The record, or none with an error line.
  static BundleRuntimeInfo* GetBundleRuntimeInfo(std::string_view bundlePackageName);
  // The record or none, without a line.
  static BundleRuntimeInfo* FindPackage(std::string_view bundlePackageName);
  // In initialisation order.
  static std::vector<std::string> PackageNames();

  // --- Path-table loads ----------------------------------------------------------------------------------
  static Engine::Object* Load(std::string_view assetPath, PackageName bundlePackageName = std::nullopt);
  template <class T>
  static T* Load(std::string_view assetPath, PackageName bundlePackageName = std::nullopt) {
    return CastAsset<T>(LoadFromPathTable(assetPath, bundlePackageName, Engine::AssetTypeOf<T>::value));
  }
  // Every awaitable load of one path shares one set of bundle loads and one asset read; the waiters are
  // completed in the order they asked.
  static AssetTask<Engine::Object> LoadAsync(std::string_view assetPath, PackageName bundlePackageName = std::nullopt);
  template <class T>
  static AssetTask<T> LoadAsync(std::string_view assetPath, PackageName bundlePackageName = std::nullopt) {
    return CastTask<T>(LoadAsyncFromPathTable(assetPath, bundlePackageName, Engine::AssetTypeOf<T>::value));
  }

  // --- Handle-returning loads ----------------------------------------------------------------------------
  // `handler` is set to the caller's new handle (none when the package is not initialised). isPool: the
  // handle may come from, and returns to, the factory's pool; the forms without it use false.
  static Engine::Object* Load(LoadHandlerRef& handler, std::string_view assetPath, bool isPool,
                              PackageName bundlePackageName);
  static Engine::Object* Load(LoadHandlerRef& handler, std::string_view assetPath,
                              PackageName bundlePackageName = std::nullopt) {
    return Load(handler, assetPath, false, bundlePackageName);
  }
  template <class T>
  static T* Load(LoadHandlerRef& handler, std::string_view assetPath, bool isPool, PackageName bundlePackageName) {
    return CastAsset<T>(LoadWithHandler(handler, assetPath, isPool, bundlePackageName, Engine::AssetTypeOf<T>::value));
  }
  template <class T>
  static T* Load(LoadHandlerRef& handler, std::string_view assetPath, PackageName bundlePackageName = std::nullopt) {
    return Load<T>(handler, assetPath, false, bundlePackageName);
  }

  static AssetTask<Engine::Object> LoadAsync(LoadHandlerRef& handler, std::string_view assetPath, bool isPool,
                                             PackageName bundlePackageName);
  static AssetTask<Engine::Object> LoadAsync(LoadHandlerRef& handler, std::string_view assetPath,
                                             PackageName bundlePackageName = std::nullopt) {
    return LoadAsync(handler, assetPath, false, bundlePackageName);
  }
  template <class T>
  static AssetTask<T> LoadAsync(LoadHandlerRef& handler, std::string_view assetPath, bool isPool,
                                PackageName bundlePackageName) {
    return CastTask<T>(
        LoadAsyncWithHandler(handler, assetPath, isPool, bundlePackageName, Engine::AssetTypeOf<T>::value));
  }
  template <class T>
  static AssetTask<T> LoadAsync(LoadHandlerRef& handler, std::string_view assetPath,
                                PackageName bundlePackageName = std::nullopt) {
    return LoadAsync<T>(handler, assetPath, false, bundlePackageName);
  }

  // Loads the handle's bundles asynchronously, then reads the asset; its completion callbacks run, then
  // finishTcs completes with the asset.
  static void LoadAsyncTcs(const std::shared_ptr<LoadHandler>& handlerRef, std::string_view assetPath,
                           const LoadTaskSource<AssetRef>& finishTcs, Engine::AssetType type = Engine::AssetType::Any);

  // --- Scenes and shaders --------------------------------------------------------------------------------
  // The scene's bundles; the scene itself is then loaded by path through the engine's scene manager. None
  // (with a line) when the package is not initialised. In load mode Develop the handle is returned
  // unresolved and nothing is loaded or registered.
  static LoadSceneHandlerRef LoadScene(std::string_view scenePath, PackageName bundlePackageName = std::nullopt);
  static LoadTask<LoadSceneHandlerRef> LoadSceneAsync(std::string_view scenePath,
                                                      PackageName bundlePackageName = std::nullopt);
  // Sets the handle and returns a task that completes when every bundle of the scene is there; no task
  // (and no handle) when the package is not initialised.
  static SignalTask LoadSceneAsync(LoadSceneHandlerRef& loadSceneHandler, std::string_view scenePath,
                                   PackageName bundlePackageName = std::nullopt);

  // A shader from the package's shader bundle, or none.
  static Engine::ShaderRecord* LoadShader(std::string_view shaderPath, PackageName bundlePackageName);
  // No task when the package is not initialised; completes with none in load mode Develop.
  static AssetTask<Engine::ShaderRecord> LoadShaderAsync(std::string_view shaderPath,
                                                         PackageName bundlePackageName = std::nullopt);

  // --- Waiting pools and the tick ------------------------------------------------------------------------
  static constexpr float UnLoadCirculateTime = 5;

  // Advances the delays by the engine's scaled frame time, runs the unload cycle every 5 seconds (the excess
  // is dropped) and calls the download-progress callbacks.
  static void Tick();
  static void AddPreUnLoadPool(const std::shared_ptr<LoadBase>& loadBase);
  static void SubPreUnLoadPool(const LoadBase& loadBase);
  // The unload cycle.
  static void AutoAddToTrueUnLoadPool();
  // Unloads every waiting entry now.
  static void ForceUnLoadAll();

  static const UnloadPool& PreUnLoadPool() { return preUnLoadPool_; }
  static const UnloadPool& TrueUnLoadPool() { return trueUnLoadPool_; }
  // Seconds since the last cycle.
  static float UnloadTimer() { return timer_; }

  // The download's progress callbacks, each called with the frame time by Tick in the order added. The
  // token is never 0.
  static int AddDownLoadAction(std::function<void(float)> action);
  static void RemoveDownLoadAction(int token);
  static size_t DownLoadActionCount() { return DownLoadActions().size(); }
  // File stores of the update running on worker threads; their completions arrive in a later Tick.
  static size_t FileWritesInFlight();
  // Blocks until no file store is in flight, at most `timeoutSeconds`; true when none is.
  static bool WaitForFileWrites(double timeoutSeconds);

  // --- Releases ------------------------------------------------------------------------------------------
  static void UnLoadByPath(std::string_view assetPath, PackageName bundlePackageName = std::nullopt);
  static void UnLoad(const LoadHandlerRef& loadHandler) { loadHandler.UnLoad(); }
  static void UnLoad(const LoadSceneHandlerRef& loadHandler) { loadHandler.UnLoad(); }
  // Package-wide releases. The per-package forms use the name exactly (no default package).
  static void UnLoadAllAssets();  // every handle of every package
  static void UnLoadPackageAssets(std::string_view bundlePackageNames);
  static void UnLoadAllNoHandlerAssets();  // the path-table handles
  static void UnLoadPackageNoHandlerAssets(std::string_view bundlePackageNames);
  static void UnLoadAllHaveHandlerAssets();  // the callers' handles
  static void UnLoadPackageHaveHandlerAssets(std::string_view bundlePackageNames);

  // --- Update check and download ------------------------------------------------------------------------
  // Load mode Build only. Runs on the main thread as web requests whose completions, in later frames, carry
  // it on. The record of one run: content/update_bundle_data_info.h. File names from the server's logs must
  // stay inside their package folder (package_paths.h); any other name fails the check.
  using UpdateRun = std::shared_ptr<class UpdateBundleDataInfo>;
  // Package names with their road, in order: true checks the CRC-32 of every listed file as the device
  // holds it, five at a time; false trusts the CRC log and the shipped version log.
  using PackageRoads = std::vector<std::pair<std::string, bool>>;

  // Compares each package with the server's version log. Outside Build the record has nothing to fetch (in
  // Local the writable root becomes the shipped one). A package whose log cannot be fetched (or fails its
  // signature) is left out with a line. A malformed log or a file error fails the task, with the writers
  // opened so far closed. NeedUpdate with writers open when there are files to fetch.
  static LoadTask<UpdateRun> CheckAllBundlePackageUpdate(PackageRoads bundlePackageNames);
  // The server's version log as text, or none with a line. When AssetComponentConfig::VersionLogPublicKey
  // is set, "VersionLogs.txt.sig" must hold a valid signature of it.
  static LoadTask<std::optional<std::string>> GetRemoteBundlePackageVersionLog(std::string bundlePackageName);
  // The two roads for one package: fill the version pair, the kind and the files to fetch.
  static SignalTask CalcNeedUpdateBundle(const UpdateRun& info, std::string bundlePackageName,
                                         std::string remoteVersionLog, std::string localVersionLog);
  static SignalTask CalcNeedUpdateBundleFileCRC(const UpdateRun& info, std::string bundlePackageName,
                                                std::string remoteVersionLog, std::string localVersionLog);
  // One file check of the CRC road: true when the device's copy differs from the line (a missing copy
  // always does). A blank line gives false; a line that is not a valid file line fails the task.
  static LoadTask<bool> CheckFileCRC(std::string remoteVersionDataLine, std::string bundlePackageName);
  // Fetches what the check found, at most MaxDownLoadCount at once; each file is checked against its
  // version-log line, stored under a temporary name and renamed into place, then its CRC-log record is
  // appended. Then each package's logs are stored, its version log last. True when all of that is done;
  // false, with lines, when the run is cancelled, a file fails every attempt or cannot be stored, a log
  // cannot be fetched, there is nothing to fetch, or the mode is not Build.
  static LoadTask<bool> DownLoadUpdate(const UpdateRun& info);

  // --- Engine reset --------------------------------------------------------------------------------------
  // Forgets every package, pool, delay, pooled handle and callback without unloading anything (the engine's
  // own reset drops the bundles); the handle ids start again at 1. For hosts that restart, and tests.
  static void Reset();

 private:
  enum class HandleKind { All, NoHandler, HaveHandler };

  template <class T>
  static T* CastAsset(Engine::Object* asset) {
    if constexpr (std::is_same_v<T, Engine::Object>) {
      return asset;
    } else {
      if (asset == nullptr) return nullptr;
      if (T* typed = dynamic_cast<T*>(asset)) return typed;
      throw WrongTypeError(*asset, Engine::AssetTypeOf<T>::value);
    }
  }
  template <class T>
  static AssetTask<T> CastTask(const AssetTask<Engine::Object>& task) {
    if constexpr (std::is_same_v<T, Engine::Object>) {
      return task;
    } else {
      if (!task.IsValid()) return {};
      LoadTaskSource<Engine::ObjectRef<T>> typed;
      task.OnCompleted([typed](const AssetTask<Engine::Object>& done) {
        try {
          typed.SetResult(Engine::ObjectRef<T>(CastAsset<T>(done.Result().Get())));
        } catch (...) {
          typed.SetException(std::current_exception());
        }
      });
      return typed.Task();
    }
  }
  static Engine::Exception WrongTypeError(const Engine::Object& asset, Engine::AssetType wanted);

  static Engine::Object* LoadFromPathTable(std::string_view assetPath, PackageName bundlePackageName,
                                           Engine::AssetType type);
  static AssetTask<Engine::Object> LoadAsyncFromPathTable(std::string_view assetPath, PackageName bundlePackageName,
                                                          Engine::AssetType type);
  static Engine::Object* LoadWithHandler(LoadHandlerRef& handler, std::string_view assetPath, bool isPool,
                                         PackageName bundlePackageName, Engine::AssetType type);
  static AssetTask<Engine::Object> LoadAsyncWithHandler(LoadHandlerRef& handler, std::string_view assetPath,
                                                        bool isPool, PackageName bundlePackageName,
                                                        Engine::AssetType type);
  // Reads the handle's asset asynchronously from its bundle; `read` runs with it (at once with none when
  // there is no bundle).
  static void ReadAssetAsync(const std::shared_ptr<LoadHandler>& handler, std::string_view assetPath,
                             Engine::AssetType type, std::function<void(Engine::Object*)> read);

  static void ReleaseHandles(BundleRuntimeInfo& info, HandleKind kind);
  static void ReleasePackage(std::string_view bundlePackageNames, HandleKind kind);
  static void ReleaseAll(HandleKind kind);
  static void TearDown(std::string_view bundlePackageName, bool unloadWaiting);
  // The entries of a package that wait for unloading are unloaded now.
  static void UnloadWaitingOf(const BundleRuntimeInfo& info);
  static void ReadLog(const std::shared_ptr<BundleRuntimeInfo>& info, size_t logIndex,
                      const LoadTaskSource<bool>& result);
  static bool IsRegistered(const std::shared_ptr<BundleRuntimeInfo>& info);

  static inline std::vector<std::shared_ptr<BundleRuntimeInfo>> bundleNameToRuntimeInfo_;
  static inline float timer_ = 0;
  // Never destroyed: a run record that outlives the frame loop still unregisters itself at exit.
  using DownLoadActionList = std::vector<std::pair<int, std::function<void(float)>>>;
  static DownLoadActionList& DownLoadActions();
  static inline int nextDownLoadToken_ = 1;
  static inline UnloadPool preUnLoadPool_;
  static inline UnloadPool trueUnLoadPool_;
};

}  // namespace Vessa
