/*
 * Maps packed engine ids to weak handles, with one mutex guarding the map; Add also sweeps stale
 * entries as the map grows.
 */
#include "runtime/wrapper_table.h"

#include <utility>

#include "engine/object.h"

namespace Runtime {

ObjectRef WrapperTable::Find(Engine::ObjectId id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id.Packed());
  return it != entries_.end() ? it->second.Target() : ObjectRef();
}

ObjectRef WrapperTable::Add(Engine::ObjectId id, ObjectRef wrapper) {
  std::lock_guard lock(mutex_);
  // Creates an empty slot for a new id, or finds the old one, whose collected wrapper is then
  // replaced.
  GcHandle& slot = entries_[id.Packed()];
  if (ObjectRef existing = slot.Target()) return existing;
  slot = GcHandle::Weak(wrapper);
  if (entries_.size() >= sweepAt_) {
    SweepLocked();
    // Doubling the survivors spaces the sweeps out: 20 left give 64, 100 left give 200.
    sweepAt_ = entries_.size() * 2 < 64 ? 64 : entries_.size() * 2;
  }
  return wrapper;
}

void WrapperTable::SweepLocked() {
  // The caller must hold mutex_.
  for (auto it = entries_.begin(); it != entries_.end();) {
    bool stale = Engine::Object::Find(Engine::ObjectId::FromPacked(it->first)) == nullptr || !it->second.Target();
    it = stale ? entries_.erase(it) : std::next(it);
  }
}

void WrapperTable::Clear() {
  // The handles are released outside the lock.
  std::unordered_map<uint64_t, GcHandle> entries;
  {
    std::lock_guard lock(mutex_);
    entries.swap(entries_);
    sweepAt_ = 64;
  }
}

std::size_t WrapperTable::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace Runtime
