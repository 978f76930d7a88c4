/*
 * Turns decoded bundle data into registered bundles and builds their assets on demand. Creation
 * copies the directory into entries, keeps the payloads in the one byte buffer, and hands the
 * bundle to the store, which owns it. Synchronous loads pass through Load, which returns the live
 * object an entry remembers by id or has Make build a new one. Unloading cuts those ties, takes
 * the bundle out of the store and leaves its memory to the engine loop.
 */
#include "engine/bundle.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/bundle_store.h"
#include "engine/engine_state.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/scene_file.h"

namespace Engine {
namespace {

// "Assets/Text/Intro.csv" → "Intro", as engines name assets after their file.
std::string ShortName(std::string_view path) {
  // Both separators count, and only the last extension goes: "Text/a.b.csv" gives "a.b". A leading
  // dot is part of the name, so ".hidden" stays whole.
  const size_t slash = path.find_last_of("/\\");
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

// A scene maps to Any, which names no loadable type; Load and LoadAllAssets therefore turn scenes
// away before they compare types.
AssetType TypeOfKind(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text:
    case AssetKind::Bytes: return AssetType::TextFile;
    case AssetKind::Template: return AssetType::Template;
    case AssetKind::Shader: return AssetType::Shader;
    case AssetKind::Scene: break;
  }
  return AssetType::Any;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

// --- Creation ----------------------------------------------------------------------------------------------

Bundle::Bundle(std::vector<uint8_t> bytes, const BundleView& view) : name_(view.name), bytes_(std::move(bytes)) {
  // The view points into the buffer that bytes_ now holds; moving a vector keeps its buffer.
  entries_.reserve(view.entries.size());
  // Names are copied while payloads stay as offsets into bytes_, so nothing here depends on the
  // view after construction. The index stores positions in entries_, which neither grows nor is
  // reordered later.
  for (const BundleEntryView& e : view.entries) {
    entries_.push_back({std::string(e.name), e.kind, e.offset, e.size, {}});
    byName_.emplace(entries_.back().name, entries_.size() - 1);
  }
}

Bundle::~Bundle() = default;

// The bundle is built before the store decides on its name; when registration fails, null comes
// back with the reason in error.
Bundle* Bundle::Adopt(std::vector<uint8_t> bytes, const BundleView& view, std::string& error) {
  BundleStore& store = BundleStore::Get();
  return store.Register(std::unique_ptr<Bundle>(new Bundle(std::move(bytes), view)), error);
}

Bundle* Bundle::LoadFromMemory(std::vector<uint8_t> bytes, std::string* error) {
  BundleDecoder decoder(bytes);
  std::string why;
  Bundle* bundle = nullptr;
  if (decoder.Run() == BundleDecoder::State::Done) {
    // The view must be taken before bytes is moved, and it stays usable afterwards because the
    // move hands over the same heap buffer.
    const BundleView view = decoder.View();
    bundle = Adopt(std::move(bytes), view, why);
  } else {
    why = "The bundle cannot be loaded: " + decoder.Error() + ".";
  }
  if (bundle == nullptr) Debug::LogError(why);
  // Written on success too, where it clears text left from an earlier call.
  if (error != nullptr) *error = why;
  return bundle;
}

std::shared_ptr<BundleCreateRequest> Bundle::LoadFromMemoryAsync(std::vector<uint8_t> bytes) {
  std::shared_ptr<BundleCreateRequest> request(new BundleCreateRequest(std::move(bytes)));
  BundleStore::Get().AddOperation(request);
  return request;
}

// --- Loaded bundles and the frame hook ---------------------------------------------------------------------

std::vector<Bundle*> Bundle::AllLoaded() {
  // A separate list of pointers, so UnloadAll can walk it while each Unload removes a bundle from
  // the store's own list.
  std::vector<Bundle*> out;
  for (const auto& b : BundleStore::Get().Bundles()) out.push_back(b.get());
  return out;
}

Bundle* Bundle::Find(std::string_view name) { return BundleStore::Get().Find(name); }

void Bundle::UnloadAll(bool unloadLoadedObjects) {
  for (Bundle* b : AllLoaded()) b->Unload(unloadLoadedObjects);
}

void Bundle::ProcessRequests() { BundleStore::Get().Process(); }

void Bundle::SetBytesPerFrame(size_t bytes) { BundleStore::Get().bytesPerFrame = std::max<size_t>(bytes, 1); }

size_t Bundle::BytesPerFrame() { return BundleStore::Get().bytesPerFrame; }

std::shared_ptr<SceneSource> Bundle::SceneSourceOfBundles() { return BundleStore::Get().Scenes(); }

// --- Contents ----------------------------------------------------------------------------------------------

std::string Bundle::ToString() const { return name_ + " (" + std::string(kTypeName) + ")"; }

// The map's std::less<> comparison accepts a string_view directly, so a lookup builds no temporary
// string.
const Bundle::Entry* Bundle::Lookup(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &entries_[it->second];
}

// Casting const away is valid because this overload runs on a non-const bundle.
Bundle::Entry* Bundle::Lookup(std::string_view name) {
  return const_cast<Entry*>(static_cast<const Bundle*>(this)->Lookup(name));
}

std::optional<AssetKind> Bundle::KindOf(std::string_view entryName) const {
  const Entry* e = Lookup(entryName);
  return e ? std::optional<AssetKind>(e->kind) : std::nullopt;
}

std::vector<std::string> Bundle::AssetNames() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_)
    if (e.kind != AssetKind::Scene) out.push_back(e.name);
  return out;
}

std::vector<std::string> Bundle::ScenePaths() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_)
    if (e.kind == AssetKind::Scene) out.push_back(e.name);
  return out;
}

// The text is a view into the bundle's buffer, not a copy, so it must not be used after the
// bundle's memory goes.
std::optional<std::string_view> Bundle::SceneText(std::string_view path) const {
  const Entry* e = Lookup(path);
  if (e == nullptr || e->kind != AssetKind::Scene) return std::nullopt;
  return Payload(*e);
}

// --- Loads -------------------------------------------------------------------------------------------------

Object* Bundle::LoadAsset(std::string_view name, AssetType type, OnWrongType onWrongType) {
  // An unloaded bundle keeps its memory until the end of the frame, so a caller may still hold a
  // pointer to it; this check turns such a call into a logged error.
  if (!IsAlive(this)) {
    Debug::LogError("The asset " + Quoted(name) + " cannot be loaded: the bundle " + Quoted(name_) + " is unloaded.");
    return nullptr;
  }
  std::string why;
  bool wrongType = false;
  Object* asset = Load(name, type, why, wrongType);
  // Only a type mismatch can throw here; a missing name or a failed build gives null whatever
  // onWrongType says.
  if (asset == nullptr && wrongType && onWrongType == OnWrongType::Throw)
    throw Exception("System.InvalidCastException", why);
  return asset;
}

std::vector<Object*> Bundle::LoadAllAssets(AssetType type) {
  std::vector<Object*> out;
  if (!IsAlive(this)) {
    Debug::LogError("No assets can be loaded from the bundle " + Quoted(name_) + ": it is unloaded.");
    return out;
  }
  for (const Entry& e : entries_) {
    // Scenes need their own test because Any would let them through. After this filter, a null
    // from Load means that the asset could not be built.
    if (e.kind == AssetKind::Scene || (type != AssetType::Any && TypeOfKind(e.kind) != type)) continue;
    std::string why;
    bool wrongType = false;
    if (Object* asset = Load(e.name, type, why, wrongType)) out.push_back(asset);
  }
  return out;
}

std::shared_ptr<AssetLoadRequest> Bundle::LoadAssetAsync(std::string_view name, AssetType type) {
  if (!IsAlive(this)) {
    Debug::LogError("The asset " + Quoted(name) + " cannot be loaded: the bundle " + Quoted(name_) + " is unloaded.");
    return nullptr;
  }
  // The name is copied into the request, since the caller's view may be gone by the frame in which
  // the load completes.
  std::shared_ptr<AssetLoadRequest> request(new AssetLoadRequest(*this, std::string(name), type));
  BundleStore::Get().AddOperation(request);
  return request;
}

Object* Bundle::Load(std::string_view name, AssetType type, std::string& why, bool& wrongType) {
  Entry* e = Lookup(name);
  if (e == nullptr || e->kind == AssetKind::Scene) {
    why = "The bundle " + Quoted(name_) + " has no asset " + Quoted(name) + ".";
    return nullptr;
  }
  // Tested before the remembered object is looked up or anything is built, so a mismatch creates
  // nothing and leaves the entry as it was.
  if (type != AssetType::Any && TypeOfKind(e->kind) != type) {
    wrongType = true;
    why = "The asset " + Quoted(name) + " of the bundle " + Quoted(name_) + " is a " +
          std::string(AssetTypeName(TypeOfKind(e->kind))) + ", not a " + std::string(AssetTypeName(type)) + ".";
    return nullptr;
  }
  // The entry holds an id, not a pointer: once the object is destroyed the id finds nothing, and
  // the next load builds a fresh one.
  if (Object* loaded = Object::Find(e->loaded)) return loaded;
  Object* made = Make(*e);
  // The entry's id is not updated on failure, so a later load tries to build the asset again.
  if (made == nullptr) {
    why = "The asset " + Quoted(name) + " of the bundle " + Quoted(name_) + " could not be built.";
    return nullptr;
  }
  e->loaded = made->Id();
  return made;
}

// Text files and shaders are handed to the store, which owns them, so the raw pointer is taken
// before the unique_ptr is moved. Templates come from SceneBuilder instead and do not pass through
// Own.
Object* Bundle::Make(const Entry& entry) {
  const std::string_view payload = Payload(entry);
  switch (entry.kind) {
    case AssetKind::Text:
    case AssetKind::Bytes: {
      auto asset =
          std::make_unique<TextFile>(ShortName(entry.name), std::vector<uint8_t>(payload.begin(), payload.end()));
      Asset* made = asset.get();
      BundleStore::Get().Own(std::move(asset));
      return made;
    }
    case AssetKind::Shader: {
      // A shader keeps its full entry name, while text files and unnamed templates get the short
      // one: "Fx/Glow.shader" stays as it is here, but would become "Glow" there.
      auto asset = std::make_unique<ShaderRecord>(entry.name, std::string(payload));
      Asset* made = asset.get();
      BundleStore::Get().Own(std::move(asset));
      return made;
    }
    case AssetKind::Template: {
      const std::string origin = name_ + "/" + entry.name;
      try {
        nlohmann::json json = nlohmann::json::parse(payload.begin(), payload.end());
        // A name in the JSON wins over the entry's. The is_object test comes first because adding
        // a key to an array or a number would throw.
        if (json.is_object() && !json.contains("name")) json["name"] = ShortName(entry.name);
        std::vector<ObjectDescription> roots;
        roots.push_back(ParseObject(json));
        // One description goes in, so the front of the result is the object built from it.
        return SceneBuilder(origin).Build(roots).front();
      } catch (const nlohmann::json::exception& e) {
        // The detailed cause is logged here because the null result carries none; Load can only
        // report that the asset could not be built.
        Debug::LogError("The template '" + origin + "' cannot be loaded: it is not valid JSON (" + e.what() + ").");
      } catch (const Exception& e) {
        Debug::LogError("The template '" + origin + "' cannot be loaded: " + e.Message() + ".");
      }
      return nullptr;
    }
    case AssetKind::Scene: break;
  }
  return nullptr;
}

// --- Unloading ---------------------------------------------------------------------------------------------

void Bundle::Unload(bool unloadLoadedObjects) {
  // Makes a second unload do nothing, including one that arrives through DestroyNowImpl.
  if (!IsAlive(this)) return;
  BundleStore& store = BundleStore::Get();
  // Must run before the ids are cleared, as they are the bundle's only link to the objects it
  // loaded.
  if (unloadLoadedObjects)
    for (const Entry& e : entries_) Object::DestroyNow(Object::Find(e.loaded));
  for (Entry& e : entries_) e.loaded = {};
  // Taking ownership from the store keeps this object alive while MarkDestroyed runs; Bury then
  // holds the memory, so callers further up the stack can return through it.
  std::unique_ptr<Bundle> self = store.Remove(*this);
  MarkDestroyed();
  if (self) EngineState::Get().loop.Bury(std::move(self));
}

// Destroying a bundle as a plain engine object leaves its loaded assets alive.
void Bundle::DestroyNowImpl() { Unload(false); }

}  // namespace Engine
