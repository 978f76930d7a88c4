#include "bridge/class_bind_mgr.h"

#include <algorithm>

#include "engine/scene_manager.h"
#include "engine/scene_object.h"

namespace Kavra::Core {

Engine::ObjectRef<ClassBindMgr> ClassBindMgr::_instance;

ClassBindMgr::~ClassBindMgr() = default;

void ClassBindMgr::Instantiate() {
  if (Instance() != nullptr) return;
  Engine::SceneObject& object = Engine::SceneObject::Create("ClassBindMgr");
  auto& manager = object.AddComponent<ClassBindMgr>();
  _instance = &manager;
  Engine::SceneManager::Get().KeepAcrossLoads(object);
}

void ClassBindMgr::DoBind() {
  if (_bindingRun) _bindingRun();
}

void ClassBindMgr::OnWake() {
  // The first manager wakes inside Instantiate's add, before it is stored; any other destroys itself.
  if (ClassBindMgr* other = Instance(); other != nullptr && other != this) {
    Engine::Object::DestroyNow(this);
    return;
  }
  _instance = this;
  auto& scenes = Engine::SceneManager::Get();
  _loadedToken = scenes.AddLoadedListener([](Engine::Scene scene, Engine::LoadSceneMode) {
    _loadedScenes.push_back(scene);
    DoBind();
  });
  _unloadedToken = scenes.AddUnloadedListener([](Engine::Scene scene) {
    std::erase(_loadedScenes, scene);
  });
  if (Engine::Scene active = scenes.ActiveScene(); active.IsValid() &&
      std::find(_loadedScenes.begin(), _loadedScenes.end(), active) == _loadedScenes.end())
    _loadedScenes.push_back(active);
  DoBind();
}

void ClassBindMgr::OnDestroyed() {
  Unsubscribe();
  if (Instance() == this || Instance() == nullptr) {
    _instance.Reset();
    _loadedScenes.clear();
  }
}

void ClassBindMgr::Unsubscribe() {
  // Whoever subscribed unsubscribes, so no handler outlives its manager.
  if (_loadedToken == 0 && _unloadedToken == 0) return;
  auto& scenes = Engine::SceneManager::Get();
  if (_loadedToken != 0) scenes.RemoveLoadedListener(_loadedToken);
  if (_unloadedToken != 0) scenes.RemoveUnloadedListener(_unloadedToken);
  _loadedToken = _unloadedToken = 0;
}

}  // namespace Kavra::Core
