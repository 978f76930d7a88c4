#pragma once
// Slots that map an ObjectId to the live object it names. The table does not own objects; an object
// registers when it is made and leaves when it is destroyed (or freed, whichever comes first).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/object_id.h"

namespace Engine {

class Object;

class ObjectTable {
 public:
  // New slots start above every generation an earlier (retired) table handed out, so an id kept across an
  // engine reset never resolves to an object of the new table.
  ObjectTable();
  // Records this table's generations as used; call before a replacement table is made.
  void Retire();

  ObjectId Add(Object* object);
  // Frees the slot; the id and every copy of it stop resolving. Unknown or stale ids are ignored.
  void Remove(ObjectId id);
  // The live object with this id, or null when the id is none, stale or unknown. O(1).
  Object* Find(ObjectId id) const {
    if (id.index == 0 || id.index > slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index - 1];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  // Whether the live object with this id is a scene object active in the hierarchy, read without touching the
  // object (the dispatcher tests many per frame) from a small array of its own; false for none, stale or
  // unknown ids.
  bool ActiveAt(ObjectId id) const {
    return id.index != 0 && id.index <= activeGenerations_.size() && activeGenerations_[id.index - 1] == id.generation;
  }
  // Kept by the scene object whenever its activity in the hierarchy changes.
  void SetActive(ObjectId id, bool active) {
    if (Find(id) != nullptr) activeGenerations_[id.index - 1] = active ? id.generation : 0;
  }
  size_t LiveCount() const { return live_; }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> activeGenerations_;  // per slot: its generation while active in the hierarchy, else 0
  std::vector<uint32_t> free_;               // slot indices
  size_t live_ = 0;
  uint32_t firstGeneration_;
  uint32_t highestGeneration_;
};

}  // namespace Engine
