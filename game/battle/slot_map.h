#pragma once
// A hash map that walks its entries in the order of an entry array with a free list: entries are appended,
// a removed entry frees its place, and the next added entry takes the most recently freed place before any
// new place at the end. Walking order (and so every tie-break that follows it) is that of the runtime's
// Dictionary, which the battle code's results depend on.
//
// Changing the map while walking it is allowed only by overwriting values in place (Set on a present key).

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kavra::Game {

template <class K, class V, class Hash = std::hash<K>>
class SlotMap {
 public:
  bool Contains(const K& key) const { return index_.contains(key); }
  std::size_t Size() const { return index_.size(); }
  bool Empty() const { return index_.empty(); }

  V* Find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second].value;
  }
  const V* Find(const K& key) const { return const_cast<SlotMap*>(this)->Find(key); }

  // Adds the entry, or overwrites the value of a present key in place. Returns whether it was added.
  bool Set(const K& key, V value) {
    if (V* present = Find(key)) {
      *present = std::move(value);
      return false;
    }
    int32_t at;
    if (freeHead_ >= 0) {
      at = freeHead_;
      freeHead_ = slots_[at].nextFree;
      slots_[at] = Slot{key, std::move(value), true, -1};
    } else {
      at = static_cast<int32_t>(slots_.size());
      slots_.push_back(Slot{key, std::move(value), true, -1});
    }
    index_.emplace(key, at);
    return true;
  }

  bool Remove(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    Slot& slot = slots_[it->second];
    slot.used = false;
    slot.value = V{};
    slot.nextFree = freeHead_;
    freeHead_ = it->second;
    index_.erase(it);
    return true;
  }

  void Clear() {
    slots_.clear();
    index_.clear();
    freeHead_ = -1;
  }

  // Calls visit(key, value) for every entry in walking order. Entries added during the walk at new places
  // are not visited; visit must not remove entries.
  template <class Visit>
  void ForEach(Visit&& visit) {
    const std::size_t end = slots_.size();
    for (std::size_t i = 0; i < end; ++i)
      if (slots_[i].used) visit(static_cast<const K&>(slots_[i].key), slots_[i].value);
  }
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const Slot& slot : slots_)
      if (slot.used) visit(slot.key, slot.value);
  }

 private:
  struct Slot {
    K key;
    V value;
    bool used;
    int32_t nextFree;
  };
  std::vector<Slot> slots_;
  std::unordered_map<K, int32_t, Hash> index_;
  int32_t freeHead_ = -1;
};

}  // namespace Kavra::Game
