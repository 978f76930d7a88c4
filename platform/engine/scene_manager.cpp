/*
 * Keeps loaded scenes as records addressed by integer handles and turns scene text into live
 * objects. Synchronous and asynchronous loads both resolve a path, read its text through the
 * sources and parse it before Activate builds the scene; asynchronous ones wait in operations_
 * until ProcessOperations gets to them. A record lists its root objects while each root carries
 * the record's handle, so both sides have to change together. Callbacks run in the middle of loads
 * and unloads and may call back in, so work is often resumed by looking a handle up again.
 */
#include "engine/scene_manager.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/engine_state.h"
#include "engine/guarded_call.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace Engine {
namespace {

// Takes the last path part, after either kind of slash, and drops its last extension:
// "levels/Cave.v2.json" gives "Cave.v2". A name whose only dot comes first, such as ".json", is
// kept whole.
std::string NameFromPath(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = file.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

}  // namespace

// Handles count up from 1, so the kept scene gets 1 and the start-up scene 2; 0 stays free to mean
// no scene. The kept record lives outside loaded_, which keeps it out of scene counts, name
// lookups and single loads.
SceneManager::SceneManager() {
  kept_ = std::make_unique<Record>();
  kept_->handle = nextHandle_++;
  kept_->name = "Kept";
  // Objects made before any load land in an empty start-up scene.
  auto first = std::make_unique<Record>();
  first->handle = nextHandle_++;
  first->name = "Untitled";
  active_ = first->handle;
  loaded_.push_back(std::move(first));
}

SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Get() { return EngineState::Get().scenes; }

// --- Records ----------------------------------------------------------------------------------------------

SceneManager::Record* SceneManager::FindRecord(int handle) const {
  if (handle == 0) return nullptr;
  if (kept_->handle == handle) return kept_.get();
  for (const auto& r : loaded_)
    if (r->handle == handle) return r.get();
  return nullptr;
}

// Also searches unloading_, so a scene's record can still be read during its unloaded
// notification, when FindRecord already reports it as gone.
const SceneManager::Record* SceneManager::FindAnyRecord(int handle) const {
  if (const Record* r = FindRecord(handle)) return r;
  for (const auto& r : unloading_)
    if (r->handle == handle) return r.get();
  return nullptr;
}

RootList* SceneManager::RootsOf(int handle) {
  Record* r = FindRecord(handle);
  return r != nullptr ? &r->roots : nullptr;
}

// --- Build scenes and sources -----------------------------------------------------------------------------

std::string SceneManager::BuildScenePath(int index) const {
  return index >= 0 && index < BuildSceneCount() ? buildScenes_[static_cast<size_t>(index)] : std::string();
}

// Full paths are tried over the whole list before names, so an exact match beats an earlier entry
// that only shares the name. With "a/Boot.json" and "Boot" in the list, "Boot" gives 1, not 0.
int SceneManager::BuildIndexOf(std::string_view pathOrName) const {
  for (size_t i = 0; i < buildScenes_.size(); ++i)
    if (buildScenes_[i] == pathOrName) return static_cast<int>(i);
  for (size_t i = 0; i < buildScenes_.size(); ++i)
    if (NameFromPath(buildScenes_[i]) == pathOrName) return static_cast<int>(i);
  return -1;
}

std::filesystem::path SceneManager::SceneFolder() const {
  return sceneFolder_.empty() ? std::filesystem::path(Application::ApplicationFolder()) : sceneFolder_;
}

void SceneManager::AddSource(std::shared_ptr<SceneSource> source) {
  if (source) sources_.push_back(std::move(source));
}

void SceneManager::RemoveSource(const SceneSource& source) {
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.get() == &source; }),
                 sources_.end());
}

// A build scene's name turns into its listed path here; other text is taken as a path as it
// stands, with build index -1.
SceneManager::Resolved SceneManager::Resolve(std::string_view pathOrName) const {
  int index = BuildIndexOf(pathOrName);
  if (index >= 0) return {buildScenes_[static_cast<size_t>(index)], index};
  return {std::string(pathOrName), -1};
}

std::optional<std::string> SceneManager::ReadText(const std::string& path) const {
  // Walked backwards so that the newest source wins. The file source is made afresh for each read,
  // so a changed scene folder counts from the next load on.
  for (auto it = sources_.rbegin(); it != sources_.rend(); ++it)
    if (auto text = (*it)->ReadScene(path)) return text;
  return FileSceneSource(SceneFolder()).ReadScene(path);
}

// --- Loading ----------------------------------------------------------------------------------------------

Scene SceneManager::LoadScene(std::string_view pathOrName, LoadSceneMode mode) {
  Resolved where = Resolve(pathOrName);
  std::optional<std::string> text = ReadText(where.path);
  if (!text) {
    Debug::LogError("Scene '" + where.path + "' cannot be loaded: no scene source has it.");
    return {};
  }
  // Parsing comes before Activate, so text that cannot be read or parsed leaves the loaded scenes
  // untouched.
  SceneDescription description;
  try {
    description = ParseScene(*text);
  } catch (const Exception& e) {
    Debug::LogError("Scene '" + where.path + "' cannot be loaded: " + e.Message() + ".");
    return {};
  }
  return Activate(where, description, mode);
}

Scene SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= BuildSceneCount()) {
    Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " cannot be loaded: there are " +
                    std::to_string(BuildSceneCount()) + " build scenes.");
    return {};
  }
  return LoadScene(buildScenes_[static_cast<size_t>(buildIndex)], mode);
}

// The text is read now, so a scene that no source has is reported to the caller at once; parsing
// and building wait for ProcessOperations.
std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view pathOrName, LoadSceneMode mode) {
  Resolved where = Resolve(pathOrName);
  std::optional<std::string> text = ReadText(where.path);
  if (!text) {
    Debug::LogError("Scene '" + where.path + "' cannot be loaded: no scene source has it.");
    return nullptr;
  }
  auto operation = std::make_shared<SceneLoadOperation>();
  operation->path_ = where.path;
  operation->buildIndex_ = where.buildIndex;
  operation->mode_ = mode;
  operation->text_ = std::move(*text);
  // The queue shares ownership with the caller, so dropping the returned pointer does not cancel
  // the load.
  operations_.push_back(operation);
  return operation;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= BuildSceneCount()) {
    Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " cannot be loaded: there are " +
                    std::to_string(BuildSceneCount()) + " build scenes.");
    return nullptr;
  }
  return LoadSceneAsync(buildScenes_[static_cast<size_t>(buildIndex)], mode);
}

void SceneManager::ProcessOperations() {
  // In request order; one that holds its activation holds the ones behind it too.
  while (!operations_.empty()) {
    // A copy of the pointer, not a reference into the queue: it keeps the operation alive after
    // the erase below.
    std::shared_ptr<SceneLoadOperation> op = operations_.front();
    if (op->stage_ == SceneLoadOperation::Stage::Queued) {
      try {
        op->description_ = ParseScene(op->text_);
      } catch (const Exception& e) {
        Debug::LogError("Scene '" + op->path_ + "' cannot be loaded: " + e.Message() + ".");
        // Taken off the queue before Complete runs the listeners, which may queue further loads. A
        // failed parse does not stop the operations behind it.
        operations_.erase(operations_.begin());
        op->Complete({}, true);
        continue;
      }
      op->text_.clear();
      op->stage_ = SceneLoadOperation::Stage::Ready;
      op->progress_ = 0.9f;
    }
    // Tested after parsing, so a held operation already shows 0.9. Its stage stays Ready, and the
    // next call goes straight to this test without parsing again.
    if (!op->allowActivation_) return;
    // Removed before Activate, whose callbacks may reach this queue again. Loads they add go to
    // the end and can still be handled by this same loop.
    operations_.erase(operations_.begin());
    Scene scene = Activate({op->path_, op->buildIndex_}, op->description_, op->mode_);
    op->Complete(scene, !scene.IsValid());
  }
}

// Adds the new record before anything is torn down, so a single load does not empty loaded_ even
// when it replaces every scene. The handle is kept in a local because the record pointer has been
// moved away and callbacks may unload the scene meanwhile.
Scene SceneManager::Activate(const Resolved& where, const SceneDescription& description, LoadSceneMode mode) {
  auto record = std::make_unique<Record>();
  record->handle = nextHandle_++;
  record->path = where.path;
  record->buildIndex = where.buildIndex;
  record->name = description.name.empty() ? NameFromPath(where.path) : description.name;
  const int handle = record->handle;
  loaded_.push_back(std::move(record));

  if (mode == LoadSceneMode::Single) {
    // Handles are collected first because destruction callbacks and Forget can change loaded_;
    // each one is then looked up again, and those already gone are skipped.
    std::vector<int> old;
    for (const auto& r : loaded_)
      if (r->handle != handle) old.push_back(r->handle);
    for (int h : old)
      if (Record* r = FindRecord(h)) DestroyObjectsOf(*r);
    // Switched after the old objects are destroyed but before the old records are forgotten, so
    // unloaded listeners already see the new scene as active and Forget need not choose a
    // replacement.
    active_ = handle;
    for (int h : old) Forget(h);
  }

  SceneBuilder builder(where.path);
  std::vector<SceneObject*> roots = builder.Build(description.objects);
  Record* target = FindRecord(handle);
  if (target == nullptr) {
    // Unloaded while its objects were made (by a listener); they go with it.
    for (SceneObject* root : roots) Object::DestroyNow(root);
    return {};
  }
  // All roots are attached before the first is activated, so code that runs on waking finds the
  // complete list of roots.
  for (SceneObject* root : roots) {
    target->roots.PushBack(*root);
    root->SetSceneBelow(handle);
  }
  // Waking one root may destroy a later one, so each is checked just before its turn.
  for (SceneObject* root : roots)
    if (Object::IsAlive(root)) root->UpdateActivation();
  Scene scene(handle);
  // Waking objects may also have unloaded this scene, in which case no loaded notification is
  // sent.
  if (scene.IsValid()) FireLoaded(scene, mode);
  return scene;
}

// The limit of eight rounds ends the work even if callbacks keep making objects. If each destroyed
// root makes one new root, a scene with one root has eight destroyed and one left for the warning.
void SceneManager::DestroyObjectsOf(Record& record) {
  // Destruction callbacks may make objects in this scene; a few rounds catch those. The roots are taken out
  // first, so each destroyed root finds a short list to leave.
  for (int round = 0; round < 8 && !record.roots.Empty(); ++round)
    for (SceneObject* root : record.roots.TakeAll()) Object::DestroyNow(root);
  if (!record.roots.Empty())
    Debug::LogWarning("Scene '" + record.name + "' kept making objects while it was unloaded; " +
                      std::to_string(record.roots.Size()) + " of them are left out.");
}

// Drops a record whose objects have been destroyed and announces it. A handle no longer in loaded_
// returns early, so a scene that a callback has already unloaded is not announced twice.
void SceneManager::Forget(int handle) {
  auto it = std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& r) { return r->handle == handle; });
  if (it == loaded_.end()) return;
  // Ownership moves to a local before the erase, which would otherwise free the record while its
  // roots and handle are still needed.
  std::unique_ptr<Record> record = std::move(*it);
  loaded_.erase(it);
  // Whatever is still rooted here was made too late to be destroyed; it is detached from the scene that goes.
  for (SceneObject* root : record->roots.TakeAll()) {
    root->SetSceneBelow(0);
    root->UpdateActivation();
  }
  // The active role passes to the scene loaded earliest among those that remain.
  if (active_ == handle) active_ = loaded_.empty() ? 0 : loaded_.front()->handle;
  unloading_.push_back(std::move(record));
  FireUnloaded(Scene(handle));
  // Found again by handle, since a listener may have unloaded another scene and changed this
  // vector.
  unloading_.erase(
      std::remove_if(unloading_.begin(), unloading_.end(), [&](const auto& r) { return r->handle == handle; }),
      unloading_.end());
}

bool SceneManager::UnloadScene(Scene scene) {
  Record* record = FindRecord(scene.Handle());
  if (record == nullptr || record == kept_.get()) {
    Debug::LogError("UnloadScene: the scene is not loaded or cannot be unloaded.");
    return false;
  }
  // The kept scene does not count here: with one ordinary scene and the kept one, the ordinary
  // scene is still refused.
  if (loaded_.size() == 1) {
    Debug::LogError("UnloadScene: '" + record->name + "' is the last loaded scene and cannot be unloaded.");
    return false;
  }
  DestroyObjectsOf(*record);
  Forget(scene.Handle());
  return true;
}

// Empties the scenes without forgetting them: their records stay and no unloaded notification is
// sent. Kept objects go last.
void SceneManager::DestroyAllObjects() {
  for (const auto& r : loaded_) DestroyObjectsOf(*r);
  DestroyObjectsOf(*kept_);
}

// Only root lists, pending operations and listeners are dropped; the records, build scenes and
// sources stay as they are.
void SceneManager::ReleaseAll() {
  for (const auto& r : loaded_) r->roots.Clear();
  kept_->roots.Clear();
  operations_.clear();
  loadedListeners_.clear();
  unloadedListeners_.clear();
}

// --- Loaded scenes ----------------------------------------------------------------------------------------

bool SceneManager::SetActiveScene(Scene scene) {
  Record* record = FindRecord(scene.Handle());
  if (record == nullptr || record == kept_.get()) {
    Debug::LogError("SetActiveScene: the scene is not loaded or cannot be active.");
    return false;
  }
  active_ = record->handle;
  return true;
}

Scene SceneManager::SceneAt(int index) const {
  return index >= 0 && index < SceneCount() ? Scene(loaded_[static_cast<size_t>(index)]->handle) : Scene();
}

// Names need not be unique; the scene loaded first wins.
Scene SceneManager::GetSceneByName(std::string_view name) const {
  for (const auto& r : loaded_)
    if (r->name == name) return Scene(r->handle);
  return {};
}

Scene SceneManager::GetSceneByPath(std::string_view path) const {
  for (const auto& r : loaded_)
    if (r->path == path) return Scene(r->handle);
  return {};
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  // Scenes from outside the build list carry -1, so without the second test a search for -1 would
  // return one of them.
  for (const auto& r : loaded_)
    if (r->buildIndex == buildIndex && buildIndex >= 0) return Scene(r->handle);
  return {};
}

void SceneManager::KeepAcrossLoads(Object& object) {
  SceneObject* target = dynamic_cast<SceneObject*>(&object);
  if (target == nullptr)
    if (auto* component = dynamic_cast<Component*>(&object)) target = &component->Owner();
  if (target == nullptr || target->IsBeingDestroyed()) return;
  // Root lists hold only the tops of hierarchies, so keeping a child or a component keeps its
  // whole hierarchy.
  SceneObject& root = target->GetTransform().Root().Owner();
  if (root.sceneHandle_ == kept_->handle) return;
  if (root.sceneHandle_ == 0) {
    Debug::LogError("'" + std::string(root.Name()) + "' is not in a scene and cannot be kept across loads.", &root);
    return;
  }
  MoveToScene(root, KeptScene());
}

// A root that is in no scene has handle 0, for which FindRecord gives null, so it is refused along
// with children and objects being destroyed. Moving to the scene it is already in succeeds and
// leaves its place in the list alone.
bool SceneManager::MoveToScene(SceneObject& root, Scene scene) {
  Record* to = FindRecord(scene.Handle());
  Record* from = FindRecord(root.sceneHandle_);
  if (to == nullptr || from == nullptr || root.GetTransform().Parent() != nullptr || root.IsBeingDestroyed()) {
    Debug::LogError("MoveToScene: '" + std::string(root.Name()) +
                        "' must be a root object of a loaded scene, "
                        "and the target scene must be loaded.",
                    &root);
    return false;
  }
  if (to == from) return true;
  // The lists and the root's handle change together, because the next move uses that handle to
  // find the list to remove it from.
  from->roots.Remove(root);
  to->roots.PushBack(root);
  root.SetSceneBelow(to->handle);
  return true;
}

// --- Notifications ----------------------------------------------------------------------------------------

int SceneManager::AddLoadedListener(LoadedListener listener) {
  // Both kinds of listener draw from one counter, so a token handed to the wrong Remove method
  // matches nothing there.
  int token = nextToken_++;
  loadedListeners_.emplace_back(token, std::move(listener));
  return token;
}

void SceneManager::RemoveLoadedListener(int token) {
  std::erase_if(loadedListeners_, [&](const auto& l) { return l.first == token; });
}

int SceneManager::AddUnloadedListener(UnloadedListener listener) {
  int token = nextToken_++;
  unloadedListeners_.emplace_back(token, std::move(listener));
  return token;
}

void SceneManager::RemoveUnloadedListener(int token) {
  std::erase_if(unloadedListeners_, [&](const auto& l) { return l.first == token; });
}

// Working on a copy means that a listener removed during the round is still called in it, and one
// added waits for the next.
void SceneManager::FireLoaded(Scene scene, LoadSceneMode mode) {
  auto listeners = loadedListeners_;  // listeners may (un)subscribe while being called
  for (auto& entry : listeners)
    if (entry.second) GuardedCall(nullptr, [&] { entry.second(scene, mode); });
}

// Called by Forget while the record sits in unloading_, and on a copy of the list for the same
// reason as in FireLoaded.
void SceneManager::FireUnloaded(Scene scene) {
  auto listeners = unloadedListeners_;
  for (auto& entry : listeners)
    if (entry.second) GuardedCall(nullptr, [&] { entry.second(scene); });
}

}  // namespace Engine
