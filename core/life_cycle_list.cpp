#include "core/life_cycle_list.h"

#include <algorithm>

namespace Kavra::Core {

LifeCycleList::LifeCycleList(bool keyed, size_t capacity) : keyed_(keyed) {
  items_.reserve(capacity);
  if (keyed_) index_.reserve(capacity);
}

LifeCycleItem& LifeCycleList::Append(ObjectKey instance, LifeCycleAction action, LifeCycleCondition condition) {
  LifeCycleItem& item = items_.emplace_back();
  item.hasInstance = !instance.IsNone();
  item.ItemInstance = std::move(instance);
  item.Action = std::move(action);
  item.test = condition ? LifeCycleItem::Test::Condition : LifeCycleItem::Test::Always;
  item.ExecuteCondition = std::move(condition);
  item.id = nextId_++;
  if (keyed_) index_.emplace(item.ItemInstance, item.id);
  ++live_;
  return item;
}

LifeCycleItem* LifeCycleList::FindId(uint64_t id) {
  auto it = std::lower_bound(items_.begin(), items_.end(), id,
                             [](const LifeCycleItem& item, uint64_t value) { return item.id < value; });
  return it != items_.end() && it->id == id ? &*it : nullptr;
}

size_t LifeCycleList::Remove(const ObjectKey& instance) {
  if (!keyed_) return 0;
  auto [first, last] = index_.equal_range(instance);
  size_t count = 0;
  for (auto it = first; it != last; ++it) {
    LifeCycleItem* item = FindId(it->second);
    if (item == nullptr || item->removed) continue;
    item->removed = true;
    ++count;
  }
  index_.erase(first, last);
  live_ -= count;
  removedCount_ += count;
  return count;
}

bool LifeCycleList::Contains(const ObjectKey& instance) const { return keyed_ && index_.count(instance) != 0; }

void LifeCycleList::Clear() {
  index_.clear();
  if (passes_ == 0) {
    items_.clear();
    removedCount_ = 0;
  } else {
    // A pass is under way: it must find every entry marked, and the slots it counted still there.
    for (LifeCycleItem& item : items_)
      if (!item.removed) {
        item.removed = true;
        ++removedCount_;
      }
  }
  live_ = 0;
}

void LifeCycleList::RemoveAt(size_t i) {
  LifeCycleItem& item = items_[i];
  if (item.removed) return;
  if (keyed_) Unindex(item);
  item.removed = true;
  --live_;
  ++removedCount_;
}

void LifeCycleList::BeginPass() {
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

void LifeCycleList::Compact() {
  items_.erase(std::remove_if(items_.begin(), items_.end(), [](const LifeCycleItem& item) { return item.removed; }),
               items_.end());
  removedCount_ = 0;
}

}  // namespace Kavra::Core
