#pragma once
// CoroutineMgr: the component routines are started on, so that they outlive the objects of their callers and
// can all be stopped at once (hot reload).
//
// It keeps a map from each routine's identity to the handle of its latest start. The identity is an ObjectKey:
// a native routine by its address, a managed enumerator by the runtime's handle identity (so the map holds
// while the collector moves objects). A routine leaves the map when it finishes, fails or is stopped, however
// that happens (the map never keeps finished routines and what they hold).
//
// @warning The engine calls (start, stop) belong on the main thread; the map itself may be read from any.

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/object_key.h"
#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/routine.h"

namespace Kavra::Core {

class CoroutineMgr final : public Engine::Component {
 public:
  CoroutineMgr();
  ~CoroutineMgr() override;

  // Unless a live instance exists: a scene object "CoroutineMgr" that survives scene loads, with the
  // manager on it.
  static void Initialize();
  // The live manager; null before Initialize and once it is destroyed.
  static CoroutineMgr* Instance() { return _instance.Get(); }

  // Starts the routine here (its first step runs at once) and maps it to the new handle, replacing the
  // handle of an earlier start of the same routine. A none routine, or a start the engine refuses (the
  // manager's object is inactive), gives a none handle and maps nothing.
  Engine::RoutineHandle StartCoroutine(std::shared_ptr<Engine::Routine> routine);
  // The same for a routine known by another identity (a managed enumerator behind `routine`).
  Engine::RoutineHandle StartCoroutine(const ObjectKey& identity, std::shared_ptr<Engine::Routine> routine);

  // Stops the mapped handle and unmaps it, then stops every routine of this manager driven by that
  // routine (also starts the map no longer names).
  void StopCoroutine(const Engine::Routine& routine);
  void StopCoroutine(const ObjectKey& identity);
  // Stops the handle, then unmaps the first entry holding it, if any.
  void StopCoroutine(Engine::RoutineHandle handle);
  // Stops every mapped handle, empties the map, then stops every routine of this manager.
  void StopAllCoroutines();

  // --- Inspection ---------------------------------------------------------------------------------------
  size_t Count() const;
  // The mapped handle of the routine; none when it is not mapped.
  Engine::RoutineHandle HandleOf(const ObjectKey& identity) const;

 protected:
  void OnDestroyed() override;

 private:
  class Tracked;
  struct Entry {
    Engine::RoutineHandle handle;
    const Tracked* runner = nullptr;  // the start the entry belongs to (identity only)
  };

  // A start ended (finished, failed, stopped or dropped): unmap it unless a later start replaced it.
  void Ended(const ObjectKey& identity, const Tracked* runner);

  static Engine::ObjectRef<CoroutineMgr> _instance;

  mutable std::mutex _mapMutex;  // never held across an engine call: stopping a routine may end another
  std::unordered_map<ObjectKey, Entry, ObjectKeyHash> _coroutineMap;
};

}  // namespace Kavra::Core
