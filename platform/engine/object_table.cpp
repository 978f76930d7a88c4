#include "engine/object_table.h"

#include <algorithm>

#include "engine/pass_changes.h"

namespace Engine {
namespace {
uint32_t g_generationFloor = 1;  // main thread only, as every engine object
}

ObjectTable::ObjectTable() : firstGeneration_(g_generationFloor), highestGeneration_(g_generationFloor) {}

void ObjectTable::Retire() { g_generationFloor = std::max(g_generationFloor, highestGeneration_ + 1); }

ObjectId ObjectTable::Add(Object* object) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back(Slot{nullptr, firstGeneration_});
    activeGenerations_.push_back(0);
  }
  slots_[slot].object = object;
  ++live_;
  return {slot + 1, slots_[slot].generation};
}

void ObjectTable::Remove(ObjectId id) {
  if (Find(id) == nullptr) return;
  Slot& slot = slots_[id.index - 1];
  slot.object = nullptr;
  activeGenerations_[id.index - 1] = 0;
  PassChanges::Note();
  // Generation 0 is never handed out, so a default ObjectId{} can never match a slot.
  if (++slot.generation == 0) slot.generation = 1;
  highestGeneration_ = std::max(highestGeneration_, slot.generation);
  free_.push_back(id.index - 1);
  --live_;
}

}  // namespace Engine
