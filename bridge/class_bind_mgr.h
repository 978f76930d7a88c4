#pragma once
// ClassBindMgr: the persistent manager that binds managed classes to the scene objects that name them, in
// the scenes loaded since it woke.
//
// This holds the manager's life: one live instance on its own scene object "ClassBindMgr" that survives
// scene loads, the tracked scenes (which the tools search), and a binding run at wake-up and after every
// scene load. The binding passes themselves (create, set fields, activate) come with the class-binding
// components; until they exist a run has nothing to bind.
//
// @warning Main thread only.

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/scene.h"

namespace Kavra::Core {

class ClassBindMgr final : public Engine::Component {
 public:
  ClassBindMgr() = default;
  ~ClassBindMgr() override;

  // Unless a live manager exists: a scene object "ClassBindMgr" that survives scene loads, with the manager.
  static void Instantiate();
  static ClassBindMgr* Instance() { return _instance.Get(); }
  // The scenes loaded since the manager woke, in load order.
  static const std::vector<Engine::Scene>& LoadedScenes() { return _loadedScenes; }

  // One binding run over the class-binding components of the tracked scenes.
  static void DoBind();
  // What a binding run does; the class-binding components install the three passes here.
  using BindingRun = std::function<void()>;
  static void SetBindingRun(BindingRun run) { _bindingRun = std::move(run); }

 protected:
  void OnWake() override;
  void OnDestroyed() override;

 private:
  void Unsubscribe();

  static Engine::ObjectRef<ClassBindMgr> _instance;
  static inline std::vector<Engine::Scene> _loadedScenes;
  static inline BindingRun _bindingRun;
  int _loadedToken = 0;
  int _unloadedToken = 0;
};

}  // namespace Kavra::Core
