/*
 * Resolves a scene handle through the scene manager for each query and holds no pointer to the
 * scene, so a handle whose record is gone gives an empty name, -1, 0 or null. Validity and the
 * root queries use FindRecord; name, path and build index use FindAnyRecord.
 */
#include "engine/scene.h"

#include "engine/engine_state.h"
#include "engine/scene_object.h"

namespace Engine {
namespace {
const SceneManager& Manager() { return EngineState::Get().scenes; }
}  // namespace

// Handle 0 is a default-built Scene and needs no lookup.
bool Scene::IsValid() const { return handle_ != 0 && Manager().FindRecord(handle_) != nullptr; }

std::string Scene::Name() const {
  const auto* r = Manager().FindAnyRecord(handle_);
  return r != nullptr ? r->name : std::string();
}

std::string Scene::Path() const {
  const auto* r = Manager().FindAnyRecord(handle_);
  return r != nullptr ? r->path : std::string();
}

int Scene::BuildIndex() const {
  const auto* r = Manager().FindAnyRecord(handle_);
  return r != nullptr ? r->buildIndex : -1;
}

size_t Scene::RootCount() const {
  const auto* r = Manager().FindRecord(handle_);
  return r != nullptr ? r->roots.Size() : 0;
}

// Appends without clearing `out`, so one vector can gather the roots of several scenes.
void Scene::GetRootObjects(std::vector<SceneObject*>& out) const {
  if (const auto* r = Manager().FindRecord(handle_)) r->roots.AppendTo(out);
}

SceneObject* Scene::FindRoot(std::string_view name) const {
  const auto* r = Manager().FindRecord(handle_);
  return r != nullptr ? r->roots.FindFirst([name](const SceneObject& root) { return root.Name() == name; }) : nullptr;
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
  std::vector<SceneObject*> out;
  GetRootObjects(out);
  return out;
}

}  // namespace Engine
