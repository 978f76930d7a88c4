#pragma once
// The GC handles a domain has handed to native code. The domain releases what is left before it unloads;
// from then on the registry is closed, every lookup answers null and releasing is a no-op.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "runtime/mono_fwd.h"

namespace Runtime {

class Domain;

class HandleRegistry {
 public:
  explicit HandleRegistry(Domain& owner) : owner_(&owner) {}
  HandleRegistry(const HandleRegistry&) = delete;
  HandleRegistry& operator=(const HandleRegistry&) = delete;

  // A new handle for `object`; throws Engine::Exception (System.InvalidOperationException) once closed.
  uint32_t Add(MonoObject* object, bool weak);
  // Frees `handle` if this registry still holds it.
  void Remove(uint32_t handle);
  // The handle's target; null once closed.
  MonoObject* Target(uint32_t handle) const;
  bool Holds(uint32_t handle) const;

  // Frees every handle still held and closes the registry; returns how many were freed.
  std::size_t ReleaseAll();
  bool IsClosed() const { return closed_.load(std::memory_order_acquire); }
  std::size_t Count() const;
  // The owning domain while the registry is open, else null.
  Domain* Owner() const { return IsClosed() ? nullptr : owner_; }

 private:
  mutable std::mutex mutex_;
  std::unordered_set<uint32_t> live_;
  std::atomic<bool> closed_{false};
  Domain* owner_;
};

}  // namespace Runtime
