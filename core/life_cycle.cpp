#include "core/life_cycle.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/pass_changes.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"

namespace Kavra::Core {

namespace {

Engine::Exception ArgumentNull(const char* name) {
  return Engine::Exception("System.ArgumentNullException",
                           std::string("Value cannot be null.\nParameter name: ") + name);
}

}  // namespace

Engine::ObjectRef<LifeCycleMgr> LifeCycleMgr::_instance;

LifeCycleMgr::LifeCycleMgr() = default;
LifeCycleMgr::~LifeCycleMgr() = default;

// --- Creation --------------------------------------------------------------------------------------------

void LifeCycleMgr::Initialize() {
  if (Instance() != nullptr) return;
  Engine::SceneObject& holder = Engine::SceneObject::Create("LifeCycleMgr");
  LifeCycleMgr& dispatcher = holder.AddComponent<LifeCycleMgr>();
  _instance = &dispatcher;
  Engine::SceneManager::Get().KeepAcrossLoads(holder);
}

void LifeCycleMgr::OnWake() {
  // A second dispatcher goes at once; the live one keeps its lists and its ignore tests.
  LifeCycleMgr* live = Instance();
  if (live != nullptr && live != this) Engine::Object::DestroyNow(this);
}

// --- Registration ------------------------------------------------------------------------------------------

void LifeCycleMgr::AddAwakeItem(const ObjectKey& instance, LifeCycleAction method) {
  _awakeItems.Append(instance, std::move(method), {});
  _awakeObjs.insert(instance);
}

void LifeCycleMgr::AddOnEnableItem(const ObjectKey& instance, LifeCycleAction method) {
  _enableItems.Append(instance, std::move(method), {});
  _enableObjs.insert(instance);
}

void LifeCycleMgr::AddStartItem(const ObjectKey& instance, LifeCycleAction method) {
  _startItems.Append(instance, std::move(method), {});
  _startObjs.insert(instance);
  ++_pendingStarts[instance];
}

void LifeCycleMgr::AddRepeating(LifeCycleList& items, const ObjectKey& instance, LifeCycleAction method,
                                const Engine::SceneObject* parent, bool withParent) {
  // The scene-object tests live in the entry itself: no call and no lookup beyond the engine's id table.
  if (withParent)
    items.Append(instance, std::move(method), {}, LifeCycleItem::Test::SceneObject,
                 parent != nullptr ? parent->Id() : Engine::ObjectId{});
  else
    items.Append(instance, std::move(method), {}, LifeCycleItem::Test::OwnSceneObject);
}

void LifeCycleMgr::AddUpdateItem(const ObjectKey& instance, LifeCycleAction method) {
  AddRepeating(_updateItems, instance, std::move(method), nullptr, false);
}
void LifeCycleMgr::AddUpdateItem(const ObjectKey& instance, LifeCycleAction method, const Engine::SceneObject* parent) {
  AddRepeating(_updateItems, instance, std::move(method), parent, true);
}
void LifeCycleMgr::AddLateUpdateItem(const ObjectKey& instance, LifeCycleAction method) {
  AddRepeating(_lateUpdateItems, instance, std::move(method), nullptr, false);
}
void LifeCycleMgr::AddLateUpdateItem(const ObjectKey& instance, LifeCycleAction method,
                                     const Engine::SceneObject* parent) {
  AddRepeating(_lateUpdateItems, instance, std::move(method), parent, true);
}
void LifeCycleMgr::AddFixedUpdateItem(const ObjectKey& instance, LifeCycleAction method) {
  AddRepeating(_fixedUpdateItems, instance, std::move(method), nullptr, false);
}
void LifeCycleMgr::AddFixedUpdateItem(const ObjectKey& instance, LifeCycleAction method,
                                      const Engine::SceneObject* parent) {
  AddRepeating(_fixedUpdateItems, instance, std::move(method), parent, true);
}

void LifeCycleMgr::AddOnceTaskItem(const ObjectKey& instance, LifeCycleAction action, LifeCycleCondition condition) {
  if (!condition) throw ArgumentNull("condition");
  if (condition()) {
    if (action) action();
    return;
  }
  _onceTaskItems.Append(instance, std::move(action), std::move(condition));
}

Guid LifeCycleMgr::AddUpdateTask(LifeCycleAction action) {
  const Guid id = Guid::NewGuid();
  _updateItems.Append(id, std::move(action), {});
  return id;
}

Guid LifeCycleMgr::AddUpdateTask(LifeCycleAction action, LifeCycleCondition condition) {
  if (!condition) throw ArgumentNull("condition");
  Guid id;
  do {
    id = Guid::NewGuid();
  } while (_updateItems.Contains(id));
  _updateItems.Append(id, std::move(action), std::move(condition));
  return id;
}

// --- Removal and reset ---------------------------------------------------------------------------------------

void LifeCycleMgr::RemoveUpdateItem(const ObjectKey& instance) { _updateItems.Remove(instance); }
void LifeCycleMgr::RemoveLateUpdateItem(const ObjectKey& instance) { _lateUpdateItems.Remove(instance); }
void LifeCycleMgr::RemoveFixedUpdateItem(const ObjectKey& instance) { _fixedUpdateItems.Remove(instance); }

void LifeCycleMgr::Reset() {
  _instances.clear();
  _awakeItems.Clear();
  _enableItems.Clear();
  _startItems.Clear();
  _fixedUpdateItems.Clear();
  _updateItems.Clear();
  _lateUpdateItems.Clear();
  _awakeObjs.clear();
  _enableObjs.clear();
  _startObjs.clear();
  _pendingStarts.clear();
}

size_t LifeCycleMgr::RemoveOnceTasksWhere(const std::function<bool(const LifeCycleItem&)>& match) {
  size_t removed = 0;
  _onceTaskItems.BeginPass();
  for (size_t i = 0; i < _onceTaskItems.Slots(); ++i) {
    LifeCycleItem* item = _onceTaskItems.At(i);
    if (item != nullptr && match(*item)) {
      _onceTaskItems.RemoveAt(i);
      ++removed;
    }
  }
  _onceTaskItems.EndPass();
  return removed;
}

LifeCycleMgr::Counts LifeCycleMgr::GetCounts() const {
  Counts counts;
  counts.awake = _awakeItems.Count();
  counts.enable = _enableItems.Count();
  counts.start = _startItems.Count();
  counts.fixedUpdate = _fixedUpdateItems.Count();
  counts.update = _updateItems.Count();
  counts.lateUpdate = _lateUpdateItems.Count();
  counts.onceTask = _onceTaskItems.Count();
  counts.instances = _instances.size();
  return counts;
}

// --- Ignore tests ----------------------------------------------------------------------------------------------

bool LifeCycleMgr::IgnoreWithInInstances(const ObjectKey& obj) const {
  return (!_awakeObjs.empty() && _awakeObjs.count(obj) != 0) || (!_startObjs.empty() && _startObjs.count(obj) != 0) ||
         (!_enableObjs.empty() && _enableObjs.count(obj) != 0);
}

bool LifeCycleMgr::IgnoreWithoutInInstances(const ObjectKey& obj) const {
  return (!_instances.empty() && _instances.count(obj) != 0) || IgnoreWithInInstances(obj);
}

bool LifeCycleMgr::Ignored(const ObjectKey& obj, Ignore ignore) const {
  switch (ignore) {
    case Ignore::None: return false;
    case Ignore::StartStep:
      // Created or enabled in this late update, or still waiting for its creation or enable call.
      return (!_instances.empty() && _instances.count(obj) != 0) ||
             (!_awakeObjs.empty() && _awakeObjs.count(obj) != 0) ||
             (!_enableObjs.empty() && _enableObjs.count(obj) != 0);
    case Ignore::Chosen:
      // The two named tests differ only in _instances, which the first one reads only when it is not empty.
      return !_instances.empty() ? IgnoreWithoutInInstances(obj) : IgnoreWithInInstances(obj);
  }
  return false;
}

// --- Passes -----------------------------------------------------------------------------------------------------

bool LifeCycleMgr::Holds(const LifeCycleItem& item, const Engine::ObjectTable& objects) {
  switch (item.test) {
    case LifeCycleItem::Test::Always: return true;
    case LifeCycleItem::Test::Condition: {
      // Copied out: the test may append to this list and move the entry meanwhile.
      const LifeCycleCondition::Function test = item.ExecuteCondition.GetFunction();
      void* const context = item.ExecuteCondition.Context();
      return test(context);
    }
    case LifeCycleItem::Test::SceneObject: return SceneObjectHolds(item.sceneObject, item.ItemInstance, objects);
    case LifeCycleItem::Test::OwnSceneObject: {
      const Engine::SceneObject* sceneObject = item.ItemInstance.SceneObject();
      if (sceneObject == nullptr)
        throw StaleEntry("'" + item.ItemInstance.ToString() +
                         "' has no scene object; its life-cycle entry is removed.");
      return sceneObject->ActiveInHierarchy();
    }
  }
  return false;
}

bool LifeCycleMgr::SceneObjectHolds(Engine::ObjectId sceneObject, const ObjectKey& instance,
                                    const Engine::ObjectTable& objects) {
  if (objects.ActiveAt(sceneObject)) return true;
  if (objects.Find(sceneObject) == nullptr)
    throw StaleEntry("The scene object of this life-cycle entry of '" + instance.ToString() +
                     "' is none or destroyed; the entry is removed.");
  return false;
}

bool LifeCycleMgr::Failed(LifeCycleList& items, size_t slot, bool countStarts) noexcept {
  // The entry may be gone by now (its own work reset the lists), or moved: found again by its slot.
  LifeCycleItem* item = items.At(slot);
  bool drop = false;
  try {
    try {
      throw;
    } catch (const StaleEntry& stale) {
      drop = true;
      if (!stale.Quiet()) Engine::Debug::LogException(stale, this);
    } catch (...) {
      // A destroyed engine object never comes back; its entry would only fail again.
      drop = item != nullptr && item->ItemInstance.IsDestroyedEngineObject();
      Engine::Debug::LogCurrentException(this);
    }
  } catch (...) {
    // A failing log handler must not end the pass either.
  }
  if (!drop || item == nullptr) return false;
  Leave(items, slot, countStarts);
  return true;
}

void LifeCycleMgr::Leave(LifeCycleList& items, size_t slot, bool countStarts) {
  LifeCycleItem* item = items.At(slot);
  if (item == nullptr) return;
  if (countStarts) StartEntryLeft(item->ItemInstance);
  items.RemoveAt(slot);
}

void LifeCycleMgr::StartEntryLeft(const ObjectKey& instance) {
  auto it = _pendingStarts.find(instance);
  if (it == _pendingStarts.end()) return;
  if (--it->second == 0) {
    _pendingStarts.erase(it);
    _startObjs.erase(instance);
  }
}

void LifeCycleMgr::ExecuteItems(LifeCycleList& items, bool removeAfterInvoke, Ignore ignore) {
  const bool countStarts = &items == &_startItems;
  items.BeginPass();
  struct EndPass {
    LifeCycleList& items;
    ~EndPass() { items.EndPass(); }
  } end{items};

  // The engine's id table does not change during a pass (only an engine reset replaces it).
  const Engine::ObjectTable& objects = Engine::EngineState::Get().objects;
  // Entries appended from here on wait for the next pass.
  const size_t n = items.Slots();
  if (removeAfterInvoke) {
    for (size_t i = 0; i < n; ++i) RunEntry(items, i, true, ignore, countStarts, objects);
    return;
  }

  // Repeating entries whose work a batch runs go to it in runs of consecutive entries, one call per run.
  // Their tests have no side effects, so they are made ahead of the work of earlier entries of the run; any
  // change that could alter a test moves Engine::PassChanges::count, the batch then hands back after the entry
  // that made it, and the pass tests what follows again. Everything else (a failing or a callable test, work
  // of no batch) runs as before, once the pending run has gone.
  PendingRun& run = PendingRunOfDepth(_passDepth++);
  struct Depth {
    int& depth;
    ~Depth() { --depth; }
  } depth{_passDepth};
  run.batch = nullptr;
  run.slots.clear();
  run.numbers.clear();
  for (size_t i = 0;;) {
    if (i >= n) {
      if (run.slots.empty()) break;
      i = Flush(items, run, countStarts);  // what the last run changed may leave entries after it to test again
      if (i == kRanAll) break;
      continue;
    }
    const LifeCycleHot& hot = items.HotAt(i);
    if (hot.removed) {
      ++i;
      continue;
    }
    if (hot.batch != nullptr && hot.hasInstance && hot.test != LifeCycleItem::Test::Condition) {
      bool runs = false, tested = true;
      try {
        if (ignore != Ignore::None && !NothingHeldBack() && Ignored(items.At(i)->ItemInstance, ignore))
          runs = false;
        else if (hot.test == LifeCycleItem::Test::SceneObject)
          runs = objects.ActiveAt(hot.sceneObject) ||
                 SceneObjectHolds(hot.sceneObject, items.At(i)->ItemInstance, objects);
        else
          runs = Holds(*items.At(i), objects);
      } catch (...) {
        tested = false;  // logged in order, once what is pending has run
      }
      if (tested) {
        if (runs && run.batch != hot.batch && !run.slots.empty()) {
          if (size_t resume = Flush(items, run, countStarts); resume != kRanAll) {
            i = resume;
            continue;
          }
        }
        if (runs) {
          run.batch = hot.batch;
          run.slots.push_back(i);
          run.numbers.push_back(hot.number);
        }
        ++i;
        continue;
      }
    }
    if (!run.slots.empty()) {
      if (size_t resume = Flush(items, run, countStarts); resume != kRanAll) {
        i = resume;
        continue;
      }
    }
    RunEntry(items, i, false, ignore, countStarts, objects);
    ++i;
  }
}

LifeCycleMgr::PendingRun& LifeCycleMgr::PendingRunOfDepth(int depth) {
  // Kept from frame to frame, one per nesting depth of passes (work may step a nested frame).
  while (static_cast<int>(_pendingRuns.size()) <= depth) _pendingRuns.push_back(std::make_unique<PendingRun>());
  return *_pendingRuns[depth];
}

size_t LifeCycleMgr::Flush(LifeCycleList& items, PendingRun& run, bool countStarts) {
  const int32_t changes = Engine::PassChanges::count;
  std::exception_ptr failure;
  size_t ran = 0;
  try {
    ran = run.batch->Run(run.numbers, failure);
  } catch (...) {
    failure = std::current_exception();
    ran = 1;  // the batch itself failed: taken as the first entry's failure
  }
  ran = std::min(ran, run.slots.size());
  size_t resume = kRanAll;
  if (ran == 0) {
    // The batch cannot run now (its domain is going): the first entry runs on its own, the rest is tested again.
    const size_t first = run.slots.front();
    run.slots.clear();
    run.numbers.clear();
    RunWork(items, first, countStarts);
    return first + 1;
  }
  if (failure) {
    const size_t slot = run.slots[ran - 1];
    try {
      std::rethrow_exception(failure);
    } catch (...) {
      Failed(items, slot, countStarts);
    }
    resume = slot + 1;
  } else if (ran < run.slots.size() || Engine::PassChanges::count != changes) {
    resume = run.slots[ran - 1] + 1;
  }
  run.batch = nullptr;
  run.slots.clear();
  run.numbers.clear();
  return resume;
}

bool LifeCycleMgr::RunWork(LifeCycleList& items, size_t slot, bool countStarts) {
  const LifeCycleItem* item = items.At(slot);
  if (item == nullptr || !item->hasInstance || !item->Action) return false;
  const LifeCycleAction::Function work = item->Action.GetFunction();
  void* const context = item->Action.Context();
  try {
    work(context);
  } catch (...) {
    return Failed(items, slot, countStarts);
  }
  return false;
}

void LifeCycleMgr::RunEntry(LifeCycleList& items, size_t i, bool removeAfterInvoke, Ignore ignore, bool countStarts,
                            const Engine::ObjectTable& objects) {
  const LifeCycleItem* item = items.At(i);
  if (item == nullptr) return;  // removed, by an earlier entry's work or by a reset

  // Nothing is held back in a steady frame: four size reads instead of four lookups.
  if (ignore != Ignore::None && !NothingHeldBack()) {
    bool skip = false;
    try {
      skip = Ignored(item->ItemInstance, ignore);
    } catch (...) {
      Failed(items, i, countStarts);
      return;
    }
    if (skip) return;
  }

  bool holds = false;
  try {
    holds = Holds(*item, objects);
  } catch (...) {
    Failed(items, i, countStarts);
    return;
  }
  if (!holds) return;
  if (items.At(i) == nullptr) return;  // the test may have changed the list
  if (RunWork(items, i, countStarts)) return;

  // One-shot entries leave also when nothing ran; one removed meanwhile (a reset) is gone already.
  if (removeAfterInvoke) Leave(items, i, countStarts);
}

namespace {
// Enters the installed callback scope for the length of one engine callback.
class ScopeGuard {
 public:
  explicit ScopeGuard(LifeCycleMgr::CallbackScope* scope) {
    if (scope == nullptr) return;
    try {
      scope->Enter();
      scope_ = scope;
    } catch (...) {
      // Without the scope every managed call enters on its own: slower, still correct.
      try {
        Engine::Debug::LogCurrentException();
      } catch (...) {
      }
    }
  }
  ~ScopeGuard() {
    if (scope_ != nullptr) scope_->Leave();
  }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

 private:
  LifeCycleMgr::CallbackScope* scope_ = nullptr;
};
}  // namespace

void LifeCycleMgr::OnFixedStep() {
  ScopeGuard scope(_callbackScope);
  ExecuteItems(_fixedUpdateItems, false, Ignore::Chosen);
}

void LifeCycleMgr::OnUpdate() {
  ScopeGuard scope(_callbackScope);
  struct EndOfFrameBookkeeping {
    KeySet& instances;
    ~EndOfFrameBookkeeping() { instances.clear(); }
  } bookkeeping{_instances};
  ExecuteItems(_onceTaskItems, true, Ignore::None);
  ExecuteItems(_updateItems, false, Ignore::Chosen);
}

void LifeCycleMgr::OnLateUpdate() {
  ScopeGuard scope(_callbackScope);
  // Creation: every object with a pending creation entry counts as created in this late update.
  if (!_awakeItems.Empty()) {
    _awakeItems.ForEach([this](const LifeCycleItem& item) { _instances.insert(item.ItemInstance); });
    ExecuteItems(_awakeItems, true, Ignore::None);
    for (const ObjectKey& obj : _instances) _awakeObjs.erase(obj);
  }
  // Enable.
  if (!_enableItems.Empty()) {
    _enableItems.ForEach([this](const LifeCycleItem& item) { _instances.insert(item.ItemInstance); });
    ExecuteItems(_enableItems, true, Ignore::None);
    for (const ObjectKey& obj : _instances) _enableObjs.erase(obj);
  }
  // Start: objects created or enabled just now, or not yet, keep their start entry for the next late
  // update; so do start entries added by this pass.
  if (!_startItems.Empty()) {
    ExecuteItems(_startItems, true, Ignore::StartStep);
    _startItems.ForEach([this](const LifeCycleItem& item) { _instances.insert(item.ItemInstance); });
    for (const ObjectKey& obj : _instances) _startObjs.erase(obj);
  }
  ExecuteItems(_lateUpdateItems, false, Ignore::Chosen);
}

}  // namespace Kavra::Core
