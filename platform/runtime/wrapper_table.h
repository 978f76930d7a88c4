#pragma once
// The managed wrappers of engine objects in one domain: at most one wrapper per engine object, so reference
// equality in managed code means the same engine object.
//
// Wrappers are held by weak GcHandles registered with the domain: a wrapper that managed code let go of is
// collected, and the next access makes a new one (nobody can tell the two apart). Entries of destroyed
// engine objects and of collected wrappers are swept as the table grows, so it stays bounded by what is
// alive. The domain clears the table before it unloads.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "engine/object_id.h"
#include "runtime/gc_handle.h"
#include "runtime/object_ref.h"

namespace Runtime {

class WrapperTable {
 public:
  // The live wrapper of `id`; null when there is none (never made, collected, or the object is gone).
  ObjectRef Find(Engine::ObjectId id) const;
  // Registers `wrapper` for `id` unless a live wrapper is there already; returns the one that stays.
  ObjectRef Add(Engine::ObjectId id, ObjectRef wrapper);
  // Releases every handle.
  void Clear();
  // Entries held, stale ones not yet swept included.
  std::size_t Count() const;

 private:
  void SweepLocked();

  mutable std::mutex mutex_;
  std::unordered_map<uint64_t, GcHandle> entries_;
  std::size_t sweepAt_ = 64;
};

}  // namespace Runtime
