/*
 * Starts routines inside a Tracked wrapper and keeps a map from identity to the latest start. The
 * wrapper reports its end through Ended, from MoveNext or from its destructor, so entries
 * disappear without polling. Stops work from the other side: they take the entry out under
 * _mapMutex, release the lock and then call the engine. Since a start can end, or be replaced,
 * during its own first step, the code compares runner addresses before it changes an entry on
 * behalf of one start.
 */
#include "core/coroutine_mgr.h"

#include <utility>
#include <vector>

#include "engine/scene_manager.h"
#include "engine/scene_object.h"

namespace Kavra::Core {

// Runs the routine unchanged and tells the manager when this start is over: when the routine finishes or
// throws, and at the latest when the engine lets go of it (stopped, its component gone, engine reset).
class CoroutineMgr::Tracked final : public Engine::Routine {
 public:
  Tracked(ObjectKey identity, std::shared_ptr<Engine::Routine> inner, CoroutineMgr& owner)
      : identity_(std::move(identity)), inner_(std::move(inner)), owner_(owner) {}
  ~Tracked() override { End(); }

  bool MoveNext() override {
    bool more = false;
    try {
      more = inner_->MoveNext();
    } catch (...) {
      End();
      throw;  // the engine logs it and ends the routine
    }
    if (!more) End();
    return more;
  }
  Engine::Yield Current() const override { return inner_->Current(); }

  const ObjectKey& Identity() const { return identity_; }

 private:
  // Reached from MoveNext and again from the destructor; the flag lets only the first call report.
  // The manager may be gone by then, hence the null check.
  void End() noexcept {
    if (ended_) return;
    ended_ = true;
    if (CoroutineMgr* owner = owner_.Get()) owner->Ended(identity_, this);
  }

  ObjectKey identity_;
  std::shared_ptr<Engine::Routine> inner_;
  Engine::ObjectRef<CoroutineMgr> owner_;
  bool ended_ = false;
};

Engine::ObjectRef<CoroutineMgr> CoroutineMgr::_instance;

CoroutineMgr::CoroutineMgr() { SetPasses(Engine::FramePass::None); }
CoroutineMgr::~CoroutineMgr() = default;

void CoroutineMgr::Initialize() {
  if (Instance() != nullptr) return;
  Engine::SceneObject& holder = Engine::SceneObject::Create("CoroutineMgr");
  CoroutineMgr& manager = holder.AddComponent<CoroutineMgr>();
  _instance = &manager;
  Engine::SceneManager::Get().KeepAcrossLoads(holder);
}

Engine::RoutineHandle CoroutineMgr::StartCoroutine(std::shared_ptr<Engine::Routine> routine) {
  if (!routine) return {};
  // Taken in its own statement, because in a single call the move could happen first and leave a
  // null pointer to build the key from.
  const ObjectKey identity = ObjectKey::Native(routine.get());
  return StartCoroutine(identity, std::move(routine));
}

Engine::RoutineHandle CoroutineMgr::StartCoroutine(const ObjectKey& identity,
                                                   std::shared_ptr<Engine::Routine> routine) {
  if (!routine || identity.IsNone()) return {};
  auto tracked = std::make_shared<Tracked>(identity, std::move(routine), *this);
  // Mapped before the first step runs, so a routine that ends in that step unmaps itself.
  {
    std::lock_guard lock(_mapMutex);
    _coroutineMap.insert_or_assign(identity, Entry{{}, tracked.get()});
  }
  const Engine::RoutineHandle handle = StartRoutine(tracked);
  {
    std::lock_guard lock(_mapMutex);
    auto it = _coroutineMap.find(identity);
    // The first step has already run and may have unmapped this start or begun another under the
    // same identity; only our own entry gets the handle. Holding tracked until the return keeps
    // its address from being reused, so the comparison is reliable.
    if (it != _coroutineMap.end() && it->second.runner == tracked.get()) {
      if (handle.IsNone() || !IsRoutineRunning(handle))
        _coroutineMap.erase(it);
      else
        it->second.handle = handle;
    }
  }
  return handle;
}

void CoroutineMgr::StopCoroutine(const Engine::Routine& routine) {
  // A routine the manager tracks is known by its own address; the engine sees the tracking wrapper.
  const ObjectKey identity = ObjectKey::Native(&routine);
  StopCoroutine(identity);
  StopRoutine(routine);
}

void CoroutineMgr::StopCoroutine(const ObjectKey& identity) {
  Engine::RoutineHandle mapped;
  {
    std::lock_guard lock(_mapMutex);
    auto it = _coroutineMap.find(identity);
    if (it != _coroutineMap.end()) {
      mapped = it->second.handle;
      _coroutineMap.erase(it);
    }
  }
  // Called without the lock: if the stop destroys the wrapper, its End leads to Ended, which locks
  // the same non-recursive mutex.
  if (!mapped.IsNone()) StopRoutine(mapped);
  // Finds starts whose entry was overwritten. If a routine was started twice, the map names only
  // the second; the call above stops that one and this pass the first.
  StopRoutinesWhere([&identity](const Engine::Routine& running) {
    const auto* tracked = dynamic_cast<const Tracked*>(&running);
    return tracked != nullptr && tracked->Identity() == identity;
  });
}

void CoroutineMgr::StopCoroutine(Engine::RoutineHandle handle) {
  StopRoutine(handle);
  std::lock_guard lock(_mapMutex);
  for (auto it = _coroutineMap.begin(); it != _coroutineMap.end(); ++it)
    if (it->second.handle == handle) {
      _coroutineMap.erase(it);
      return;
    }
}

void CoroutineMgr::StopAllCoroutines() {
  std::vector<Engine::RoutineHandle> handles;
  {
    std::lock_guard lock(_mapMutex);
    handles.reserve(_coroutineMap.size());
    for (const auto& [identity, entry] : _coroutineMap) handles.push_back(entry.handle);
    _coroutineMap.clear();
  }
  for (Engine::RoutineHandle handle : handles) StopRoutine(handle);
  StopAllRoutines();
}

size_t CoroutineMgr::Count() const {
  std::lock_guard lock(_mapMutex);
  return _coroutineMap.size();
}

// A none handle may also belong to a mapped routine that is still inside its first step.
Engine::RoutineHandle CoroutineMgr::HandleOf(const ObjectKey& identity) const {
  std::lock_guard lock(_mapMutex);
  auto it = _coroutineMap.find(identity);
  return it != _coroutineMap.end() ? it->second.handle : Engine::RoutineHandle{};
}

// With starts A and then B of one identity, the entry's runner is B, so the end of A leaves it
// mapped.
void CoroutineMgr::Ended(const ObjectKey& identity, const Tracked* runner) {
  std::lock_guard lock(_mapMutex);
  auto it = _coroutineMap.find(identity);
  if (it != _coroutineMap.end() && it->second.runner == runner) _coroutineMap.erase(it);
}

void CoroutineMgr::OnDestroyed() {
  std::lock_guard lock(_mapMutex);
  _coroutineMap.clear();
}

}  // namespace Kavra::Core
