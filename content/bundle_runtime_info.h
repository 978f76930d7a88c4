#pragma once
// BundleRuntimeInfo: one initialised package. Its entry tables come from the package's three load logs
// (entries that name the same bundle file share its state);
// its handle tables hold the path table's shared handle per asset path and every registered handle by id.
// The package table of AssetComponent owns it from Initialize until UnInitializePackage. The load
// operations here forward to AssetComponent with the record's own package name. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/asset_component.h"
#include "content/load_base.h"
#include "content/load_handler.h"
#include "content/string_hash.h"
#include "content/xor_cipher.h"
#include "engine/bundle.h"
#include "engine/object_ref.h"

namespace Vessa {

class BundleRuntimeInfo {
 public:
  // A key that is none or empty: the package is not encrypted.
  BundleRuntimeInfo(std::string bundlePackageName, const std::optional<std::string>& secretKey);
  BundleRuntimeInfo(const BundleRuntimeInfo&) = delete;
  BundleRuntimeInfo& operator=(const BundleRuntimeInfo&) = delete;

  StringMap<std::shared_ptr<LoadFile>> LoadFileDic;                    // "FileLogs.txt" by asset path
  StringMap<std::shared_ptr<LoadDepend>> LoadDependDic;                // "DependLogs.txt" by key
  StringMap<std::shared_ptr<LoadGroup>> LoadGroupDic;                  // "GroupLogs.txt" by group key
  std::vector<std::string> LoadGroupDicKey;                            // group keys in log order
  StringMap<std::shared_ptr<LoadHandler>> AllAssetLoadHandler;         // the path table
  std::map<uint32_t, std::shared_ptr<LoadHandlerBase>> UnLoadHandler;  // every registered handle
  const std::string BundlePackageName;
  const bool Encrypt;
  const std::u16string SecretKey;  // the key's UTF-16 units; empty when not encrypted
  Engine::ObjectRef<Engine::Bundle> Shader;

  // The package's cipher; null when not encrypted.
  const std::shared_ptr<const XorCipher>& Cipher() const { return cipher_; }

  // Add a log's entries to their table. A repeated key raises DuplicateKeyError and an entry of fewer than
  // two fields IndexError; the entries before it stay added.
  void ReadFileLogs(std::string_view text);
  void ReadDependLogs(std::string_view text);
  void ReadGroupLogs(std::string_view text);

  // --- The load operations with this package ------------------------------------------------------------
  Engine::Object* Load(std::string_view assetPath) { return AssetComponent::Load(assetPath, BundlePackageName); }
  template <class T>
  T* Load(std::string_view assetPath) {
    return AssetComponent::Load<T>(assetPath, BundlePackageName);
  }
  Engine::Object* Load(LoadHandlerRef& handler, std::string_view assetPath, bool isPool) {
    return AssetComponent::Load(handler, assetPath, isPool, BundlePackageName);
  }
  template <class T>
  T* Load(LoadHandlerRef& handler, std::string_view assetPath, bool isPool) {
    return AssetComponent::Load<T>(handler, assetPath, isPool, BundlePackageName);
  }
  AssetTask<Engine::Object> LoadAsync(std::string_view assetPath) {
    return AssetComponent::LoadAsync(assetPath, BundlePackageName);
  }
  template <class T>
  AssetTask<T> LoadAsync(std::string_view assetPath) {
    return AssetComponent::LoadAsync<T>(assetPath, BundlePackageName);
  }
  AssetTask<Engine::Object> LoadAsync(LoadHandlerRef& handler, std::string_view assetPath, bool isPool) {
    return AssetComponent::LoadAsync(handler, assetPath, isPool, BundlePackageName);
  }
  template <class T>
  AssetTask<T> LoadAsync(LoadHandlerRef& handler, std::string_view assetPath, bool isPool) {
    return AssetComponent::LoadAsync<T>(handler, assetPath, isPool, BundlePackageName);
  }
  LoadSceneHandlerRef LoadScene(std::string_view scenePath) {
    return AssetComponent::LoadScene(scenePath, BundlePackageName);
  }
  LoadTask<LoadSceneHandlerRef> LoadSceneAsync(std::string_view scenePath) {
    return AssetComponent::LoadSceneAsync(scenePath, BundlePackageName);
  }
  SignalTask LoadSceneAsync(LoadSceneHandlerRef& loadSceneHandler, std::string_view scenePath) {
    return AssetComponent::LoadSceneAsync(loadSceneHandler, scenePath, BundlePackageName);
  }
  void UnLoadByPath(std::string_view assetPath) { AssetComponent::UnLoadByPath(assetPath, BundlePackageName); }

 private:
  // The state shared by every entry of the package that names this bundle file.
  std::shared_ptr<LoadBase::BundleState> StateOf(std::string_view bundleName);

  std::shared_ptr<const XorCipher> cipher_;
  StringMap<std::shared_ptr<LoadBase::BundleState>> bundleStates_;  // by relative path, "/" between folders
};

}  // namespace Vessa
