/*
 * Tracks the garbage-collector handles made into a domain so that they can be freed together; a
 * mutex guards the live set, and ReleaseAll closes the registry to new handles.
 */
#include "runtime/handle_registry.h"

#include "runtime/mono_api.h"

namespace Runtime {

uint32_t HandleRegistry::Add(MonoObject* object, bool weak) {
  std::lock_guard lock(mutex_);
  // Tested under the lock, so no handle can be added after ReleaseAll has emptied the set.
  if (IsClosed())
    throw detail::Error("System.InvalidOperationException",
                        "The domain has been unloaded; no new handles can be made into it.");
  uint32_t handle = weak ? mono_gchandle_new_weakref(object, false) : mono_gchandle_new(object, false);
  live_.insert(handle);
  return handle;
}

void HandleRegistry::Remove(uint32_t handle) {
  std::lock_guard lock(mutex_);
  // The erase decides who frees: a handle already removed or released is not in the set and is not
  // freed twice.
  if (live_.erase(handle)) mono_gchandle_free(handle);
}

MonoObject* HandleRegistry::Target(uint32_t handle) const {
  if (IsClosed()) return nullptr;
  return mono_gchandle_get_target(handle);
}

bool HandleRegistry::Holds(uint32_t handle) const {
  std::lock_guard lock(mutex_);
  return live_.count(handle) != 0;
}

std::size_t HandleRegistry::ReleaseAll() {
  std::lock_guard lock(mutex_);
  // Closed before the frees, so a Target call that sees the flag returns null without touching a
  // handle.
  closed_.store(true, std::memory_order_release);
  std::size_t count = live_.size();
  for (uint32_t handle : live_) mono_gchandle_free(handle);
  live_.clear();
  return count;
}

std::size_t HandleRegistry::Count() const {
  std::lock_guard lock(mutex_);
  return live_.size();
}

}  // namespace Runtime
