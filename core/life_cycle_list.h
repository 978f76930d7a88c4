#pragma once
// LifeCycleList: one list of dispatcher entries, safe to change while a pass walks it.
//
// Entries sit side by side in one array (a pass walks memory in order). A pass may run an entry's work while
// that work appends to, removes from or clears the list:
//   - appended entries go to the end, beyond the count the pass took at its start, and wait for the next pass;
//   - removed entries are marked at once (a pass never runs them again) and dropped when no pass is under way
//     (at the start or the end of the next pass), so removing many entries costs one sweep;
//   - nothing is ever read past the end.
// Appending may move the entries: a pass holds no reference to an entry across a call into the entry's work
// (it copies what it calls, and looks the entry up again by its slot afterwards). Calls keep their own state
// elsewhere, so moving an entry never moves what a running call uses.
// Every change counts as an Engine::PassChanges change: a batch of managed work hands back after the entry
// that made it, and the pass looks at the rest again.
// A keyed list (the repeating ones) also indexes its entries by object, so removal by object and the GUID
// test of new tasks are hash lookups, not scans.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/life_cycle_call.h"
#include "core/object_key.h"
#include "engine/object_id.h"

namespace Kavra::Core {

// One entry: the object it belongs to (or the task's GUID), the work and the test made before each run.
struct LifeCycleItem {
  // How the entry is tested: by its callable, by a scene object of the engine, or not at all.
  enum class Test : uint8_t { Always, Condition, OwnSceneObject, SceneObject };

  LifeCycleAction Action;
  Engine::ObjectId sceneObject;  // Test::SceneObject: the scene object that must be active
  Test test = Test::Always;
  bool removed = false;
  bool hasInstance = false;  // ItemInstance is not none
  uint64_t id = 0;           // increasing in list order
  ObjectKey ItemInstance;
  LifeCycleCondition ExecuteCondition;  // Test::Condition
};

// What a steady pass reads of an entry, kept apart from the entries in a small record of its own so a pass over
// many entries streams through little memory.
struct LifeCycleHot {
  LifeCycleBatch* batch = nullptr;  // the work's batch, null when it runs only on its own
  Engine::ObjectId sceneObject;
  int32_t number = -1;  // the work's number in its batch
  LifeCycleItem::Test test = LifeCycleItem::Test::Always;
  bool removed = false;
  bool hasInstance = false;
};

class LifeCycleList {
 public:
  explicit LifeCycleList(bool keyed, size_t capacity = 100);
  LifeCycleList(const LifeCycleList&) = delete;
  LifeCycleList& operator=(const LifeCycleList&) = delete;

  // The new entry; valid until the list changes again. A condition makes its test Test::Condition, else
  // `test` (with `sceneObject` for Test::SceneObject).
  LifeCycleItem& Append(ObjectKey instance, LifeCycleAction action, LifeCycleCondition condition,
                        LifeCycleItem::Test test = LifeCycleItem::Test::Always, Engine::ObjectId sceneObject = {});
  // Entries not removed.
  size_t Count() const { return live_; }
  bool Empty() const { return live_ == 0; }
  // Removes every entry of `instance`; returns how many. Keyed lists only (others remove nothing).
  size_t Remove(const ObjectKey& instance);
  // Whether some entry belongs to `instance`. Keyed lists only.
  bool Contains(const ObjectKey& instance) const;
  void Clear();

  // --- For passes ------------------------------------------------------------------------------------------
  // Slots, removed ones included; a pass visits slots [0, Slots() taken at its start).
  size_t Slots() const { return items_.size(); }
  // The entry in slot i, or null once it was removed. Valid until the list changes.
  LifeCycleItem* At(size_t i) {
    LifeCycleItem& item = items_[i];
    return item.removed ? nullptr : &item;
  }
  // What a pass reads of slot i; `removed` tells whether At(i) is null.
  const LifeCycleHot& HotAt(size_t i) const { return hot_[i]; }
  void RemoveAt(size_t i);
  // Passes nest; removed entries are dropped when the outermost one begins or ends.
  void BeginPass();
  void EndPass();
  // Calls f(item) for every entry not removed, in order; f must not change the list.
  template <typename F>
  void ForEach(F&& f) const {
    for (const LifeCycleItem& item : items_)
      if (!item.removed) f(item);
  }

 private:
  void Unindex(const LifeCycleItem& item);
  void Compact();
  LifeCycleItem* FindId(uint64_t id);

  std::vector<LifeCycleItem> items_;
  std::vector<LifeCycleHot> hot_;                                      // beside items_, slot for slot
  std::unordered_multimap<ObjectKey, uint64_t, ObjectKeyHash> index_;  // keyed lists only: key -> entry id
  size_t live_ = 0;
  size_t removedCount_ = 0;
  uint64_t nextId_ = 1;
  int passes_ = 0;
  bool keyed_;
};

}  // namespace Kavra::Core
