#pragma once
// ClassBindMgr: the persistent manager that binds managed classes to the scene objects that name them
// (ClassBind components), in the scenes loaded since it woke.
//
// One live instance on its own scene object "ClassBindMgr" that survives scene loads. At wake-up and after
// every scene load it runs the binding passes over every ClassBind of the tracked scenes (inactive ones
// included):
//   1 creation   AddClass for each entry not Added
//   2 values     SetVal for each entry not BoundData that has an adaptor
//   3 activation Active for each entry not Activated that has an adaptor (removes the ClassBind)
// Each pass covers every component before the next starts, so every instance of a scene exists and holds its
// values before any of them wakes. A failure of one entry is logged with the binding prefix and the run goes
// on with the others.
//
// Components handed to a full run are remembered by id (only to answer whether one was bound before) and
// forgotten when they are destroyed. A second manager destroys itself on wake-up; every manager that
// subscribed to scene events unsubscribes when destroyed.
//
// @warning Main thread only.

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/scene.h"

namespace Kavra::Core {

class ClassBind;

class ClassBindMgr final : public Engine::Component {
 public:
  ClassBindMgr() = default;
  ~ClassBindMgr() override;

  // Unless a live manager exists: a scene object "ClassBindMgr" that survives scene loads, with the manager.
  static void Instantiate();
  static ClassBindMgr* Instance() { return _instance.Get(); }
  // The scenes loaded since the manager woke, in load order.
  static const std::vector<Engine::Scene>& LoadedScenes() { return _loadedScenes; }

  // A full run: every ClassBind of the tracked scenes, remembered as bound.
  static void DoBind();
  // The three passes over these components (destroyed ones are passed over).
  static void DoBind(std::span<ClassBind* const> cbs);
  // Binds one component on demand, unless a full run covered it already.
  static void DoBind(ClassBind& cb);
  // Whether a full run covered the component.
  static bool WasBound(const ClassBind& cb);
  // How many components are remembered as bound (destroyed ones are forgotten).
  static size_t BoundCount() { return _cbs.size(); }
  // Called by a ClassBind as it is destroyed.
  static void Forget(const ClassBind& cb);

 protected:
  void OnWake() override;
  void OnDestroyed() override;

 private:
  void Unsubscribe();

  static Engine::ObjectRef<ClassBindMgr> _instance;
  static inline std::vector<Engine::Scene> _loadedScenes;
  static inline std::unordered_set<uint64_t> _cbs;  // packed ids
  int _loadedToken = 0;
  int _unloadedToken = 0;
};

}  // namespace Kavra::Core
