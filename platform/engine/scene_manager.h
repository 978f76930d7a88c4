#pragma once
// The scene manager: build scenes, loading (by path, name or build index; synchronous or asynchronous;
// single or additive), the loaded scenes and the active one, objects kept across loads, and load/unload
// notifications.
//
// A single load destroys every loaded scene's objects (except those kept across loads), sends the
// unloaded notification for each old scene, makes the new scene active, builds its objects (they wake in
// pre-order) and then sends the loaded notification. An additive load adds a scene and leaves the active
// one as it is. Synchronous loads finish before they return.
//
// Scenes are read through the sources (engine/scene_source.h): the ones added, newest first, then the files
// under the scene folder (by default Application::ApplicationFolder()).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/root_list.h"
#include "engine/scene.h"
#include "engine/scene_load_operation.h"
#include "engine/scene_source.h"

namespace Engine {

class Object;
class SceneObject;

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  static SceneManager& Get();

  // --- Build scenes: index 0 is the start scene ------------------------------------------------------
  void SetBuildScenes(std::vector<std::string> paths) { buildScenes_ = std::move(paths); }
  int BuildSceneCount() const { return static_cast<int>(buildScenes_.size()); }
  // "" when out of range.
  std::string BuildScenePath(int index) const;
  // The build index of a path or scene name, or -1.
  int BuildIndexOf(std::string_view pathOrName) const;

  // --- Sources ---------------------------------------------------------------------------------------
  // The folder of the file source; by default (and after an empty folder is set) the application folder.
  void SetSceneFolder(std::filesystem::path folder) { sceneFolder_ = std::move(folder); }
  std::filesystem::path SceneFolder() const;
  void AddSource(std::shared_ptr<SceneSource> source);
  void RemoveSource(const SceneSource& source);

  // --- Loading ---------------------------------------------------------------------------------------
  // A path, or the name of a build scene. Returns the new scene, or an invalid one (error logged) when no
  // source has it or it cannot be parsed.
  Scene LoadScene(std::string_view pathOrName, LoadSceneMode mode = LoadSceneMode::Single);
  Scene LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Null (error logged) when no source has the scene.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view pathOrName,
                                                     LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects and sends the unloaded notification. Refused (false, error logged) for the
  // last loaded scene, the kept scene and invalid scenes.
  bool UnloadScene(Scene scene);

  // --- Loaded scenes ---------------------------------------------------------------------------------
  Scene ActiveScene() const { return Scene(active_); }
  bool SetActiveScene(Scene scene);
  // The loaded scenes in load order; the kept scene is not among them.
  int SceneCount() const { return static_cast<int>(loaded_.size()); }
  Scene SceneAt(int index) const;
  Scene GetSceneByName(std::string_view name) const;
  Scene GetSceneByPath(std::string_view path) const;
  Scene GetSceneByBuildIndex(int buildIndex) const;

  // The scene of objects kept across loads (name "Kept").
  Scene KeptScene() const { return Scene(kept_->handle); }
  // Moves the root of the object's hierarchy (the owner's, for a component) to the kept scene.
  void KeepAcrossLoads(Object& object);
  // Moves a root object to another loaded scene (or the kept one). False, error logged, otherwise.
  bool MoveToScene(SceneObject& root, Scene scene);

  // --- Notifications (tokens are never 0) -----------------------------------------------------------------
  using LoadedListener = std::function<void(Scene, LoadSceneMode)>;
  using UnloadedListener = std::function<void(Scene)>;
  int AddLoadedListener(LoadedListener listener);
  void RemoveLoadedListener(int token);
  int AddUnloadedListener(UnloadedListener listener);
  void RemoveUnloadedListener(int token);

  // Advances asynchronous loads; the frame loop calls it at the start of each frame.
  void ProcessOperations();
  // Destroys every object of every scene, kept ones included, with their callbacks (application quit).
  void DestroyAllObjects();
  // Forgets every scene and operation; objects are freed by the caller without callbacks (engine reset).
  void ReleaseAll();

 private:
  friend class Scene;
  friend class SceneObject;
  friend class Transform;

  struct Record {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;
    RootList roots;
  };
  struct Resolved {
    std::string path;
    int buildIndex = -1;
  };

  Record* FindRecord(int handle) const;
  // A record that is loaded, kept, or just unloaded (during its notification).
  const Record* FindAnyRecord(int handle) const;
  Resolved Resolve(std::string_view pathOrName) const;
  std::optional<std::string> ReadText(const std::string& path) const;
  Scene Activate(const Resolved& where, const SceneDescription& description, LoadSceneMode mode);
  // Destroys the record's objects; they may make new ones while going, so this repeats a few times.
  void DestroyObjectsOf(Record& record);
  void Forget(int handle);
  void FireLoaded(Scene scene, LoadSceneMode mode);
  void FireUnloaded(Scene scene);
  // Roots of the scene an object is added to (the active scene's when handle is 0).
  RootList* RootsOf(int handle);

  std::vector<std::string> buildScenes_;
  std::vector<std::shared_ptr<SceneSource>> sources_;
  std::filesystem::path sceneFolder_;
  std::vector<std::unique_ptr<Record>> loaded_;
  std::unique_ptr<Record> kept_;
  std::vector<std::unique_ptr<Record>> unloading_;  // alive during their unloaded notification
  int active_ = 0;
  int nextHandle_ = 1;
  std::vector<std::shared_ptr<SceneLoadOperation>> operations_;
  int nextToken_ = 1;
  std::vector<std::pair<int, LoadedListener>> loadedListeners_;
  std::vector<std::pair<int, UnloadedListener>> unloadedListeners_;
};

}  // namespace Engine
