#pragma once
// One asynchronous scene load, advanced by the frame loop at the start of each frame.
//
// Progress: 0 when asked; 0.9 once the scene file is read and parsed (the first frame after the request);
// 1 when the scene is built and active, the same frame if activation is allowed, else the first frame after
// SetAllowActivation(true). While an operation holds its activation, operations asked after it wait too.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/scene_file.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

class SceneLoadOperation {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  // Done without a scene (the file could not be parsed).
  bool Failed() const { return done_ && failed_; }
  bool AllowActivation() const { return allowActivation_; }
  void SetAllowActivation(bool allow) { allowActivation_ = allow; }
  // The loaded scene once done.
  Scene GetScene() const { return scene_; }
  const std::string& Path() const { return path_; }
  LoadSceneMode Mode() const { return mode_; }
  // Runs when the operation completes, or at once when it already has. Exceptions are logged.
  void OnCompleted(std::function<void(SceneLoadOperation&)> listener);

 private:
  friend class SceneManager;
  enum class Stage { Queued, Ready, Done };
  void Complete(Scene scene, bool failed);

  std::string path_;
  int buildIndex_ = -1;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  std::string text_;
  SceneDescription description_;
  Stage stage_ = Stage::Queued;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  bool allowActivation_ = true;
  Scene scene_;
  std::vector<std::function<void(SceneLoadOperation&)>> listeners_;
};

}  // namespace Engine
