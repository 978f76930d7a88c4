/*
 * Keeps the entries and their small pass records in two parallel vectors, where slot i of one
 * matches slot i of the other. Removal during a pass only marks both records; Compact closes the
 * gaps later, called from BeginPass or EndPass when no other pass is active. The index stores ids
 * rather than slots, because slots shift in Compact while an id stays with its entry.
 */
#include "core/life_cycle_list.h"

#include <algorithm>
#include <cstddef>

#include "engine/pass_changes.h"

namespace Kavra::Core {

LifeCycleList::LifeCycleList(bool keyed, size_t capacity) : keyed_(keyed) {
  items_.reserve(capacity);
  hot_.reserve(capacity);
  if (keyed_) index_.reserve(capacity);
}

LifeCycleItem& LifeCycleList::Append(ObjectKey instance, LifeCycleAction action, LifeCycleCondition condition,
                                     LifeCycleItem::Test test, Engine::ObjectId sceneObject) {
  Engine::PassChanges::Note();
  LifeCycleHot& hot = hot_.emplace_back();
  LifeCycleItem& item = items_.emplace_back();
  item.hasInstance = !instance.IsNone();
  item.ItemInstance = std::move(instance);
  item.Action = std::move(action);
  // A given condition wins over `test`. It has to be checked here, before it is moved into the
  // entry below.
  item.test = condition ? LifeCycleItem::Test::Condition : test;
  item.sceneObject = item.test == LifeCycleItem::Test::SceneObject ? sceneObject : Engine::ObjectId{};
  item.ExecuteCondition = std::move(condition);
  hot.batch = item.Action.Batch();
  hot.number = item.Action.BatchNumber();
  hot.sceneObject = item.sceneObject;
  hot.test = item.test;
  hot.hasInstance = item.hasInstance;
  item.id = nextId_++;
  if (keyed_) index_.emplace(item.ItemInstance, item.id);
  ++live_;
  return item;
}

LifeCycleItem* LifeCycleList::FindId(uint64_t id) {
  // Ids only grow on append and Compact keeps the order, so items_ is sorted by id and a binary
  // search finds the entry, marked ones included until they are swept.
  auto it = std::lower_bound(items_.begin(), items_.end(), id,
                             [](const LifeCycleItem& item, uint64_t value) { return item.id < value; });
  return it != items_.end() && it->id == id ? &*it : nullptr;
}

size_t LifeCycleList::Remove(const ObjectKey& instance) {
  if (!keyed_) return 0;
  Engine::PassChanges::Note();
  auto [first, last] = index_.equal_range(instance);
  size_t count = 0;
  for (auto it = first; it != last; ++it) {
    LifeCycleItem* item = FindId(it->second);
    if (item == nullptr || item->removed) continue;
    item->removed = true;
    // items_ is contiguous, so the pointer difference is the slot number, which hot_ shares.
    hot_[item - items_.data()].removed = true;
    ++count;
  }
  index_.erase(first, last);
  live_ -= count;
  removedCount_ += count;
  return count;
}

bool LifeCycleList::Contains(const ObjectKey& instance) const { return keyed_ && index_.count(instance) != 0; }

void LifeCycleList::Clear() {
  Engine::PassChanges::Note();
  index_.clear();
  if (passes_ == 0) {
    items_.clear();
    hot_.clear();
    removedCount_ = 0;
  } else {
    // A pass is under way: it must find every entry marked, and the slots it counted still there.
    for (size_t i = 0; i < items_.size(); ++i)
      if (!items_[i].removed) {
        items_[i].removed = true;
        hot_[i].removed = true;
        ++removedCount_;
      }
  }
  live_ = 0;
}

void LifeCycleList::RemoveAt(size_t i) {
  LifeCycleItem& item = items_[i];
  if (item.removed) return;
  Engine::PassChanges::Note();
  if (keyed_) Unindex(item);
  item.removed = true;
  hot_[i].removed = true;
  --live_;
  ++removedCount_;
}

void LifeCycleList::BeginPass() {
  // Only the outermost pass may sweep: a nested one would shift slots under the pass already
  // walking them.
  if (passes_++ == 0 && removedCount_ > 0) Compact();
}

void LifeCycleList::EndPass() {
  if (--passes_ == 0 && removedCount_ > 0) Compact();
}

void LifeCycleList::Unindex(const LifeCycleItem& item) {
  auto [first, last] = index_.equal_range(item.ItemInstance);
  for (auto it = first; it != last; ++it)
    if (it->second == item.id) {
      index_.erase(it);
      return;
    }
}

// A stable sweep: with slots A, removed B, C, the entry C moves from slot 2 to slot 1 and both
// vectors shrink to 2, so ids still ascend as FindId needs.
void LifeCycleList::Compact() {
  size_t kept = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].removed) continue;
    if (kept != i) {
      items_[kept] = std::move(items_[i]);
      hot_[kept] = hot_[i];
    }
    ++kept;
  }
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(kept), items_.end());
  hot_.resize(kept);
  removedCount_ = 0;
}

}  // namespace Kavra::Core
