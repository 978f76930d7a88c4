#pragma once
// Everything the engine holds, in one place: objects, component types, the frame loop and the scenes.
// Reset() puts it all back to its start (tests call it between cases): every object is freed without
// callbacks, scenes, time, clock, routines, invokes and the registry start over.

#include <memory>
#include <vector>

#include "engine/component_registry.h"
#include "engine/frame_loop.h"
#include "engine/object_table.h"
#include "engine/scene_manager.h"

namespace Engine {

class SceneObject;

class EngineState {
 public:
  EngineState();
  ~EngineState();
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  static EngineState& Get();
  static void Reset();
  // True while Reset() frees objects: destruction requests are ignored then.
  bool TearingDown() const { return tearingDown_; }

  ObjectTable objects;
  ComponentRegistry registry;
  FrameLoop loop;
  SceneManager scenes;

  // The engine owns every scene object; a slot is freed (swap with the last) when the object is destroyed.
  void Own(std::unique_ptr<SceneObject> object);
  std::unique_ptr<SceneObject> Disown(SceneObject& object);
  size_t SceneObjectCount() const { return sceneObjects_.size(); }

 private:
  void TearDown();

  std::vector<std::unique_ptr<SceneObject>> sceneObjects_;
  bool tearingDown_ = false;
};

}  // namespace Engine
