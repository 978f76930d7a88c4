#pragma once
// One bundle file entry of an initialised package: its reference count, its load state and its engine
// bundle, created from the file's bytes (XOR-decrypted for encrypted packages) synchronously or
// asynchronously.
//
//   NoLoad --LoadBundleAsync--> Loading --creation completes--> Finish --UnLoad--> NoLoad
//   NoLoad --LoadBundle / ForceLoadFinish--> Finish
//
// Load handles take and give back references; an entry whose count falls to 0 once it is loaded goes to the
// bundle manager's waiting pools, whose cycle unloads it. A count never goes below 0: a release at 0 is
// refused with an error line. Waiters are completed after the state is Finish and after their list has
// been taken out, so a waiter that loads the same entry again is served at once. A failed read leaves the
// entry finished without a bundle.
//
// Several entries of a package may name one bundle file (a file bundle lists each of its assets in
// "FileLogs.txt"): they share one bundle state (count, load state, bundle, waiters), since the engine
// creates a bundle only once. Entries are shared objects: an asynchronous read or creation keeps its entry
// alive until it ends, so a package torn down meanwhile still completes the entry's waiters. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/load_state.h"
#include "content/web_load_progress.h"
#include "content/xor_cipher.h"
#include "engine/bundle.h"
#include "engine/object_ref.h"

namespace Vessa {

class LoadBase : public std::enable_shared_from_this<LoadBase> {
 public:
  // What the entries of one bundle file share.
  struct BundleState;

  // `secretKey` null: the package is not encrypted. `shared`: the state of the entries that name the same
  // bundle file, or null for a state of its own.
  LoadBase(LoadType loadType, std::string filePath, std::string bundleName, std::string bundlePackageName,
           std::shared_ptr<const XorCipher> secretKey, std::shared_ptr<BundleState> shared = nullptr);
  virtual ~LoadBase() = default;
  LoadBase(const LoadBase&) = delete;
  LoadBase& operator=(const LoadBase&) = delete;

  const std::string FilePath;    // the entry's key in its log
  const std::string BundleName;  // the bundle file, relative to the package folder, as listed
  const LoadType Type;

  const std::string& BundlePackageName() const { return packageName_; }
  int32_t RefCount() const;
  LoadState State() const;
  // The created bundle; none before, after a failed read, and once unloaded (or destroyed).
  Engine::Bundle* LoadedBundle() const;
  // The shared state, for telling apart the bundles (not the entries) in the waiting pools.
  const BundleState& SharedState() const { return *state_; }
  const std::shared_ptr<BundleState>& SharedStatePtr() const { return state_; }

  void AddRefCount();
  void SubRefCount();

  // Takes one reference and creates the bundle now (a pending asynchronous creation is finished at once).
  void LoadBundle();
  // Takes one reference; `loaded` runs once the bundle is there (at once when it is).
  void LoadBundleAsync(std::function<void()> loaded);
  // Finishes a pending asynchronous load now, without taking a reference.
  void ForceLoadFinish();

  // Tracks the progress of the next read.
  void OpenProgress();
  // Reading the file fills the first half, creating the bundle the second. 0 with an error line when
  // progress was never opened.
  float GetProgress() const;

  // Unloads the bundle with every object loaded from it; the count is kept.
  void UnLoad();

 private:
  void AddWaiter(std::function<void()> loaded);
  void LoadDataFinish(std::optional<std::vector<uint8_t>> data);
  // Reads the file and creates the bundle, blocking.
  void ReadAndCreate();
  // The entry is finished: complete the waiters; with no holder left, wait for unloading.
  void Settle(bool poolWhenFree);
  // The read location, or none with the refusal logged.
  std::optional<std::string> ReadLocation() const;
  // The error line of a synchronous load that interrupts an asynchronous one.
  void LogInterrupted(const char* message) const;
  void TakeFromPendingCreation(const char* message);

  const std::string packageName_;
  const std::shared_ptr<const XorCipher> secretKey_;
  const std::shared_ptr<BundleState> state_;
};

struct LoadBase::BundleState {
  int32_t refCount = 0;
  LoadState loadState = LoadState::NoLoad;
  std::shared_ptr<Engine::BundleCreateRequest> bundleCreateRequest;
  Engine::ObjectRef<Engine::Bundle> loadedBundle;
  std::vector<std::function<void()>> loadFinishTasks;
  std::unique_ptr<WebLoadProgress> loadProgress;
  uint64_t readGeneration = 0;  // which asynchronous read is current; a stale one's bytes are dropped
};

// An entry of "FileLogs.txt": an asset path with its bundle and dependency keys.
class LoadFile final : public LoadBase {
 public:
  LoadFile(std::string filePath, std::string bundleName, std::vector<std::string> dependFileName,
           std::string bundlePackageName, std::shared_ptr<const XorCipher> secretKey,
           std::shared_ptr<BundleState> shared = nullptr);
  const std::vector<std::string> DependFileName;
};

// An entry of "DependLogs.txt".
class LoadDepend final : public LoadBase {
 public:
  LoadDepend(std::string filePath, std::string bundleName, std::string bundlePackageName,
             std::shared_ptr<const XorCipher> secretKey, std::shared_ptr<BundleState> shared = nullptr);
};

// An entry of "GroupLogs.txt": a path fragment, the bundle of every asset whose path holds it first.
class LoadGroup final : public LoadBase {
 public:
  LoadGroup(std::string filePath, std::string bundleName, std::vector<std::string> dependFileName,
            std::string bundlePackageName, std::shared_ptr<const XorCipher> secretKey,
            std::shared_ptr<BundleState> shared = nullptr);
  const std::vector<std::string> DependFileName;
};

}  // namespace Vessa
