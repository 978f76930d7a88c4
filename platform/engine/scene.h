#pragma once
// Scene: a handle to one loaded scene. Handles stay safe after the scene is unloaded (IsValid() turns false
// and the accessors return empty values).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

class Scene {
 public:
  Scene() = default;  // invalid
  explicit Scene(int handle) : handle_(handle) {}

  int Handle() const { return handle_; }
  // Loaded and not yet unloaded.
  bool IsValid() const;
  bool IsLoaded() const { return IsValid(); }
  // The file name without folder and extension ("Assets/Scenes/Start.json" → "Start").
  std::string Name() const;
  // The path it was loaded by; "" for the start-up scene.
  std::string Path() const;
  // Its position in the build scenes, or -1.
  int BuildIndex() const;
  size_t RootCount() const;
  // Root objects in order.
  std::vector<SceneObject*> GetRootObjects() const;
  void GetRootObjects(std::vector<SceneObject*>& out) const;
  // The first root object named `name`, in order; null when none.
  SceneObject* FindRoot(std::string_view name) const;

  friend bool operator==(Scene a, Scene b) { return a.handle_ == b.handle_; }

 private:
  int handle_ = 0;
};

}  // namespace Engine
