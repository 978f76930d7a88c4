#include "core/life_cycle.h"

#include <string>
#include <utility>

#include "engine/engine_state.h"
#include "engine/log.h"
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
  LifeCycleItem& item = items.Append(instance, std::move(method), {});
  // The scene-object tests live in the entry itself: no call and no lookup beyond the engine's id table.
  if (withParent) {
    item.test = LifeCycleItem::Test::SceneObject;
    item.sceneObject = parent != nullptr ? parent->Id() : Engine::ObjectId{};
  } else {
    item.test = LifeCycleItem::Test::OwnSceneObject;
  }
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
    case LifeCycleItem::Test::SceneObject: {
      Engine::Object* sceneObject = objects.Find(item.sceneObject);
      if (sceneObject == nullptr)
        throw StaleEntry("The scene object of this life-cycle entry of '" + item.ItemInstance.ToString() +
                         "' is none or destroyed; the entry is removed.");
      return static_cast<const Engine::SceneObject*>(sceneObject)->ActiveInHierarchy();
    }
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
  for (size_t i = 0; i < n; ++i) {
    const LifeCycleItem* item = items.At(i);
    if (item == nullptr) continue;  // removed, by an earlier entry's work or by a reset

    // Nothing is held back in a steady frame: four size reads instead of four lookups.
    if (ignore != Ignore::None &&
        !(_instances.empty() && _awakeObjs.empty() && _enableObjs.empty() && _startObjs.empty())) {
      bool skip = false;
      try {
        skip = Ignored(item->ItemInstance, ignore);
      } catch (...) {
        Failed(items, i, countStarts);
        continue;
      }
      if (skip) continue;
    }

    bool holds = false;
    try {
      holds = Holds(*item, objects);
    } catch (...) {
      Failed(items, i, countStarts);
      continue;
    }
    if (!holds) continue;
    item = items.At(i);  // the test may have changed the list
    if (item == nullptr) continue;

    if (item->hasInstance && item->Action) {
      const LifeCycleAction::Function work = item->Action.GetFunction();
      void* const context = item->Action.Context();
      try {
        work(context);
      } catch (...) {
        if (Failed(items, i, countStarts)) continue;
      }
    }

    // One-shot entries leave also when nothing ran; one removed meanwhile (a reset) is gone already.
    if (removeAfterInvoke) Leave(items, i, countStarts);
  }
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
