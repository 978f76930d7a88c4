/*
 * Keeps the engine's single state object on the heap, built on the first Get and replaced whole by
 * Reset. Scene objects sit in an unordered vector and each remembers its own slot, so Own and
 * Disown need no search.
 */
#include "engine/engine_state.h"

#include "engine/application.h"
#include "engine/culture.h"
#include "engine/posted_messages.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"
#include "engine/stored_settings.h"
#include "engine/transform.h"
#include "engine/web_request.h"

namespace Engine {
namespace {
// Never deleted at exit: objects freed during static destruction would otherwise find no table.
EngineState* g_state = nullptr;
}  // namespace

EngineState::EngineState() {
  registry.Register<Transform>("Transform");
  registry.Register<Camera>("Camera");
}

EngineState::~EngineState() = default;

EngineState& EngineState::Get() {
  if (g_state == nullptr) g_state = new EngineState();
  return *g_state;
}

void EngineState::Reset() {
  EngineState* old = g_state;
  if (old != nullptr) {
    // Runs while g_state still points at the old state, so destructors that call Get see
    // TearingDown() as true and not a fresh state.
    old->TearDown();
    old->objects.Retire();
  }
  g_state = new EngineState();
  delete old;
  Application::Reset();
  Culture::Reset();
  StoredSettings::Unload();
  WebRequests::Reset();
  PostedMessages::Clear();
}

void EngineState::TearDown() {
  tearingDown_ = true;
  loop.Clear();
  scenes.ReleaseAll();
  // No callbacks run: objects and their components are simply freed (destructors do not walk the hierarchy).
  while (!sceneObjects_.empty()) {
    // Taken out of the vector first, so the destructor, run at the end of this pass, finds the
    // vector already without it.
    std::unique_ptr<SceneObject> last = std::move(sceneObjects_.back());
    sceneObjects_.pop_back();
  }
  loop.FreeGraveyard();
}

void EngineState::Own(std::unique_ptr<SceneObject> object) {
  object->storeIndex_ = sceneObjects_.size();
  sceneObjects_.push_back(std::move(object));
}

std::unique_ptr<SceneObject> EngineState::Disown(SceneObject& object) {
  size_t index = object.storeIndex_;
  std::unique_ptr<SceneObject> owned = std::move(sceneObjects_[index]);
  // With four objects, removing slot 1 moves the object in slot 3 to slot 1 and updates its index;
  // removing slot 3 just pops.
  if (index + 1 != sceneObjects_.size()) {
    sceneObjects_[index] = std::move(sceneObjects_.back());
    sceneObjects_[index]->storeIndex_ = index;
  }
  sceneObjects_.pop_back();
  return owned;
}

}  // namespace Engine
