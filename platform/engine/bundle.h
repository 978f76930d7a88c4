#pragma once
// Content bundles: named text and byte files, scene files, object templates and shaders in one file of the
// format of engine/bundle_format.h.
//
// Contents: creation · loaded bundles · the frame hook · scenes · contents · loads · unloading.
//
// A created bundle is loaded until it is unloaded; while it is, no other bundle of the same name can be
// created. Loading an asset gives the same object every time until that object is destroyed. Unloading
// with its objects destroys every object loaded from the bundle at once (they count as destroyed, as
// after Object::DestroyNow); without them they stay alive and are simply no longer tied to the bundle.
// Copies made from a template are the caller's and stay either way. A bundle's scenes are served to the
// scene manager by path while it is loaded (see SceneSourceOfBundles).
//
// Errors (damaged data, a taken name, loads from an unloaded bundle) are logged as errors and give null;
// only a typed load that asks for it throws, on an asset of another type. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle_asset.h"
#include "engine/bundle_format.h"
#include "engine/bundle_request.h"
#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/scene_source.h"

namespace Engine {

class Bundle final : public Object {
 public:
  // How messages name the type of a bundle.
  static constexpr std::string_view kTypeName = "Engine.Bundle";

  ~Bundle() override;

  // --- Creation ------------------------------------------------------------------------------------------
  // Reads the bundle at once. Null, with the error logged and put in *error, when the data is damaged or
  // a bundle of the same name is loaded.
  static Bundle* LoadFromMemory(std::vector<uint8_t> bytes, std::string* error = nullptr);
  // Starts reading; the request advances and completes in ProcessRequests(), in a later frame.
  static std::shared_ptr<BundleCreateRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes);

  // --- Loaded bundles ------------------------------------------------------------------------------------
  // In load order.
  static std::vector<Bundle*> AllLoaded();
  static Bundle* Find(std::string_view name);
  static void UnloadAll(bool unloadLoadedObjects);

  // --- The frame hook ------------------------------------------------------------------------------------
  // Advances and completes the pending requests, in request order; requests made meanwhile wait for the
  // next call. To be called once per frame by the frame loop (at its start, beside the scene loads).
  static void ProcessRequests();
  // How many bytes a pending creation checks per frame (at least 1; default 4 MiB).
  static void SetBytesPerFrame(size_t bytes);
  static size_t BytesPerFrame();

  // --- Scenes --------------------------------------------------------------------------------------------
  // Serves the scene files of the loaded bundles by their entry name (the first loaded bundle that has it).
  // It is added to the scene manager when the first bundle is created after start-up or an engine reset.
  static std::shared_ptr<SceneSource> SceneSourceOfBundles();

  // --- Identity and contents -----------------------------------------------------------------------------
  std::string_view Name() const override { return name_; }
  // "name (Engine.Bundle)".
  std::string ToString() const override;
  bool Contains(std::string_view entryName) const { return Lookup(entryName) != nullptr; }
  std::optional<AssetKind> KindOf(std::string_view entryName) const;
  // Entries that load as assets (all but scenes), in file order.
  std::vector<std::string> AssetNames() const;
  std::vector<std::string> ScenePaths() const;
  // The scene file stored under this path, or none.
  std::optional<std::string_view> SceneText(std::string_view path) const;

  // --- Loads ---------------------------------------------------------------------------------------------
  // The asset stored under `name` when it is of `type`: a TextFile for text and byte entries, a detached
  // SceneObject for templates, a ShaderRecord for shaders. Null for a missing name or a scene entry; for
  // another type, null or (when asked) Engine::Exception of type System.InvalidCastException.
  Object* LoadAsset(std::string_view name, AssetType type = AssetType::Any,
                    OnWrongType onWrongType = OnWrongType::GiveNone);
  template <class T>
  T* LoadAsset(std::string_view name, OnWrongType onWrongType = OnWrongType::GiveNone) {
    return static_cast<T*>(LoadAsset(name, AssetTypeOf<T>::value, onWrongType));
  }
  ShaderRecord* LoadShader(std::string_view name, OnWrongType onWrongType = OnWrongType::GiveNone) {
    return LoadAsset<ShaderRecord>(name, onWrongType);
  }
  // Every asset of the type, in file order (entries that fail to load are left out).
  std::vector<Object*> LoadAllAssets(AssetType type = AssetType::Any);
  // Completes in ProcessRequests(); a name or type that does not match gives a request that completes
  // with no asset. Null, with an error logged, when the bundle is unloaded.
  std::shared_ptr<AssetLoadRequest> LoadAssetAsync(std::string_view name, AssetType type = AssetType::Any);

  // --- Unloading -----------------------------------------------------------------------------------------
  // The bundle stops being loaded (its memory goes at the end of the frame). With unloadLoadedObjects,
  // every object loaded from it that is still alive is destroyed at once first.
  void Unload(bool unloadLoadedObjects);

 private:
  friend class BundleCreateRequest;
  friend class AssetLoadRequest;

  struct Entry {
    std::string name;
    AssetKind kind;
    size_t offset;
    size_t size;
    ObjectId loaded;  // the object the last load gave
  };

  Bundle(std::vector<uint8_t> bytes, const BundleView& view);
  // Creates the bundle from checked bytes and registers it; null with *error on a taken name.
  static Bundle* Adopt(std::vector<uint8_t> bytes, const BundleView& view, std::string& error);
  void DestroyNowImpl() override;

  const Entry* Lookup(std::string_view name) const;
  Entry* Lookup(std::string_view name);
  std::string_view Payload(const Entry& entry) const {
    return {reinterpret_cast<const char*>(bytes_.data()) + entry.offset, entry.size};
  }
  // Null with a reason for an entry that is missing, of another type, or that fails to build.
  Object* Load(std::string_view name, AssetType type, std::string& why, bool& wrongType);
  Object* Make(const Entry& entry);

  std::string name_;
  std::vector<uint8_t> bytes_;
  std::vector<Entry> entries_;
  std::map<std::string, size_t, std::less<>> byName_;
};

}  // namespace Engine
