#pragma once
// LifeCycleMgr: runs the life-cycle calls of objects that get no engine callbacks of their own (managed
// objects behind adaptors, and any native object that wants them), in the engine's order.
//
// Contents: creation · one-shot entries · repeating entries · tasks · removal and reset · inspection.
//
// Every frame, from the dispatcher's own engine callbacks:
//   physics step   the physics-step entries
//   per frame      the once-tasks whose condition holds (each runs once and leaves), then the per-frame
//                  entries and tasks; then the objects created or enabled in the last late update stop
//                  being held back
//   late update    pending creation calls, then enable calls, then start calls (an object created or
//                  enabled in this late update starts in the next one), then the late entries
// A repeating entry runs only while its condition holds and its object is not held back: an object is held
// back from its creation or enable entry (or start entry) until the per-frame pass after those ran. So an
// object that registers everything during frame N gets creation and enable in N's late update, start and
// its first late call in N+1's late update, and physics-step and per-frame calls from N+2 on. A start
// entry waits while a creation or enable entry of its object is still pending, so no object starts before
// it was created.
//
// Guarded work: an exception from an action, a condition or an ignore test is caught and written to the
// engine's exception log, and the pass goes on; the per-frame bookkeeping always completes. Work or a test
// that throws StaleEntry (its object or scene object is gone, its managed domain unloaded) removes its
// entry, and so does any failure of an entry whose engine object is destroyed. An object that registers
// only a start entry gets its repeating entries once its start ran.
//
// Batches: consecutive repeating entries whose work names the same LifeCycleBatch (managed work of one
// domain) run in one call of it, with the same order, tests, failure handling and changes as one by one.
//
// Changes during a pass: entries added to the list being run wait for its next pass; removed entries never
// run again; Reset empties everything at once. Nothing is skipped by a shift or read past the end.
//
// @warning Main thread only. Nothing here takes a lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/guid.h"
#include "core/life_cycle_call.h"
#include "core/life_cycle_list.h"
#include "core/object_key.h"
#include "engine/component.h"
#include "engine/object_ref.h"

namespace Engine {
class ObjectTable;
class SceneObject;
}  // namespace Engine

namespace Kavra::Core {

class LifeCycleMgr final : public Engine::Component {
 public:
  using LifeCycleItem = Core::LifeCycleItem;

  LifeCycleMgr();
  ~LifeCycleMgr() override;

  // --- Creation ------------------------------------------------------------------------------------------
  // Unless a live dispatcher exists: a scene object "LifeCycleMgr" that survives scene loads, with the
  // dispatcher on it.
  static void Initialize();
  // The live dispatcher; null before Initialize and once it is destroyed.
  static LifeCycleMgr* Instance() { return _instance.Get(); }

  // --- One-shot entries: run once in a late update, then leave --------------------------------------------
  // `method` none: nothing runs, yet the object counts as created (enabled, started) in that late update.
  void AddAwakeItem(const ObjectKey& instance, LifeCycleAction method = {});
  void AddOnEnableItem(const ObjectKey& instance, LifeCycleAction method = {});
  void AddStartItem(const ObjectKey& instance, LifeCycleAction method = {});

  // --- Repeating entries: kept until removed or reset ---------------------------------------------------------
  // Two-argument form: runs while the instance's scene object is active in the hierarchy (looked up at each
  // test). Three-argument form: while `parent` is. No scene object (or a destroyed parent) removes the entry,
  // with an error logged.
  void AddUpdateItem(const ObjectKey& instance, LifeCycleAction method);
  void AddUpdateItem(const ObjectKey& instance, LifeCycleAction method, const Engine::SceneObject* parent);
  void AddLateUpdateItem(const ObjectKey& instance, LifeCycleAction method);
  void AddLateUpdateItem(const ObjectKey& instance, LifeCycleAction method, const Engine::SceneObject* parent);
  void AddFixedUpdateItem(const ObjectKey& instance, LifeCycleAction method);
  void AddFixedUpdateItem(const ObjectKey& instance, LifeCycleAction method, const Engine::SceneObject* parent);

  // --- Tasks -------------------------------------------------------------------------------------------------
  // Tests `condition` now, on the caller's stack (what it or the action throws reaches the caller): true runs
  // `action` at once and queues nothing; false queues a once-task that runs in the first per-frame pass whose
  // test is true, exactly once. Throws Engine::Exception (System.ArgumentNullException) for a none condition.
  void AddOnceTaskItem(const ObjectKey& instance, LifeCycleAction action, LifeCycleCondition condition);
  // A per-frame task under a new random GUID, which removes it (RemoveUpdateItem). With a condition, the task
  // runs only while it holds; the GUID is then checked against the tasks already there. A none condition
  // throws Engine::Exception (System.ArgumentNullException).
  Guid AddUpdateTask(LifeCycleAction action);
  Guid AddUpdateTask(LifeCycleAction action, LifeCycleCondition condition);

  // --- Removal and reset ---------------------------------------------------------------------------------------
  // Every entry of the object (or the task with that GUID) leaves the list; one that is mid-pass does not run.
  void RemoveUpdateItem(const ObjectKey& instance);
  void RemoveLateUpdateItem(const ObjectKey& instance);
  void RemoveFixedUpdateItem(const ObjectKey& instance);
  // Empties every list and set except the once-tasks (hot reload). Safe inside a pass: nothing more of the
  // emptied lists runs in it.
  void Reset();

  // Removes the once-tasks `match` picks (work of a managed domain about to unload); returns how many.
  size_t RemoveOnceTasksWhere(const std::function<bool(const LifeCycleItem&)>& match);

  // A native action calling `method` on an engine object; once the object is destroyed the entry is removed.
  template <class T>
  static LifeCycleAction Method(T& object, void (T::*method)());

  // Set up around each of the dispatcher's engine callbacks: the runtime glue keeps the managed domain
  // entered for a whole callback instead of entering it once per managed call. One for the process; null
  // for none. The scope must outlive its installation.
  class CallbackScope {
   public:
    virtual ~CallbackScope() = default;
    virtual void Enter() = 0;
    virtual void Leave() noexcept = 0;
  };
  static void SetCallbackScope(CallbackScope* scope) { _callbackScope = scope; }

  // --- Inspection -------------------------------------------------------------------------------------------
  struct Counts {
    size_t awake = 0, enable = 0, start = 0, fixedUpdate = 0, update = 0, lateUpdate = 0, onceTask = 0;
    size_t instances = 0;  // objects held back since the last late update
  };
  Counts GetCounts() const;
  // Whether the repeating entries of `instance` are skipped now (the ignore test of the passes).
  bool IsHeldBack(const ObjectKey& instance) const { return IgnoreWithoutInInstances(instance); }

 protected:
  void OnWake() override;
  void OnFixedStep() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  using KeySet = std::unordered_set<ObjectKey, ObjectKeyHash>;
  enum class Ignore : uint8_t { None, Chosen, StartStep };

  // In `_instances` or any of the three sets.
  bool IgnoreWithoutInInstances(const ObjectKey& obj) const;
  // In any of the three sets.
  bool IgnoreWithInInstances(const ObjectKey& obj) const;
  bool Ignored(const ObjectKey& obj, Ignore ignore) const;
  // Consecutive entries of a repeating pass waiting for one run of their batch.
  struct PendingRun {
    LifeCycleBatch* batch = nullptr;
    std::vector<size_t> slots;
    std::vector<int32_t> numbers;
  };
  static constexpr size_t kRanAll = SIZE_MAX;

  bool NothingHeldBack() const {
    return _instances.empty() && _awakeObjs.empty() && _enableObjs.empty() && _startObjs.empty();
  }
  // The one pass routine: visits the entries present at its start, in order.
  void ExecuteItems(LifeCycleList& items, bool removeAfterInvoke, Ignore ignore);
  // One entry on its own: its ignore test, its test, its work; a one-shot entry then leaves.
  void RunEntry(LifeCycleList& items, size_t slot, bool removeAfterInvoke, Ignore ignore, bool countStarts,
                const Engine::ObjectTable& objects);
  // Only the work of the entry in `slot`, with its failure handled; true when the failure removed the entry.
  bool RunWork(LifeCycleList& items, size_t slot, bool countStarts);
  // Runs what is pending and empties it; kRanAll, or the slot the pass goes on from (after a failure, a
  // change, or a batch that could not run).
  size_t Flush(LifeCycleList& items, PendingRun& run, bool countStarts);
  PendingRun& PendingRunOfDepth(int depth);
  // Whether the entry's test passes; throws what the test throws.
  static bool Holds(const LifeCycleItem& item, const Engine::ObjectTable& objects);
  // Test::SceneObject: whether that scene object is active; StaleEntry when it is gone.
  static bool SceneObjectHolds(Engine::ObjectId sceneObject, const ObjectKey& instance,
                               const Engine::ObjectTable& objects);
  // Logs the failure being handled of the entry in `slot`; removes the entry and returns true when it must go.
  bool Failed(LifeCycleList& items, size_t slot, bool countStarts) noexcept;
  // A one-shot entry leaves its list.
  void Leave(LifeCycleList& items, size_t slot, bool countStarts);
  void StartEntryLeft(const ObjectKey& instance);
  void AddRepeating(LifeCycleList& items, const ObjectKey& instance, LifeCycleAction method,
                    const Engine::SceneObject* parent, bool withParent);

  static Engine::ObjectRef<LifeCycleMgr> _instance;
  static inline CallbackScope* _callbackScope = nullptr;

  KeySet _instances;  // objects created or enabled in the current late update, and start entries held back
  LifeCycleList _awakeItems{false};
  LifeCycleList _enableItems{false};
  LifeCycleList _startItems{false};
  LifeCycleList _fixedUpdateItems{true};
  LifeCycleList _updateItems{true};
  LifeCycleList _lateUpdateItems{true};
  LifeCycleList _onceTaskItems{false};
  KeySet _awakeObjs;
  KeySet _enableObjs;
  KeySet _startObjs;
  // Start entries not yet run, per object: the object leaves _startObjs when its last one has run.
  std::unordered_map<ObjectKey, uint32_t, ObjectKeyHash> _pendingStarts;
  std::vector<std::unique_ptr<PendingRun>> _pendingRuns;  // by nesting depth of repeating passes
  int _passDepth = 0;
};

template <class T>
LifeCycleAction LifeCycleMgr::Method(T& object, void (T::*method)()) {
  return LifeCycleAction([ref = Engine::ObjectRef<T>(object), method] {
    T* target = ref.Get();
    if (target == nullptr) throw StaleEntry("The object of this life-cycle entry has been destroyed.");
    (target->*method)();
  });
}

}  // namespace Kavra::Core
