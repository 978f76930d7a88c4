#pragma once
// Owning references from native code into a domain's managed heap.
//
//   GcHandle          move-only; strong (keeps the object alive) or weak (does not)
//   GcHandleHash      hashing for unordered containers
//
// Every handle is registered with its domain. Unloading the domain releases whatever handles are still held,
// so a handle that outlives its domain never dangles: it reads as empty afterwards. Equality compares the
// targets (the same managed object), and the hash is the target's identity hash taken when the handle was
// made; both survive the moving collector, unlike the object's address.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/object_ref.h"

namespace Runtime {

class Domain;
class HandleRegistry;

class GcHandle {
 public:
  GcHandle() = default;
  // Handles for `object` in the domain it belongs to. A null object gives an empty handle.
  // @warning The object must belong to a domain created by this host (never the root domain).
  [[nodiscard]] static GcHandle Strong(ObjectRef object);
  [[nodiscard]] static GcHandle Weak(ObjectRef object);

  GcHandle(GcHandle&& other) noexcept;
  GcHandle& operator=(GcHandle&& other) noexcept;
  GcHandle(const GcHandle&) = delete;  // each copy would be another root; use Clone() to say so
  GcHandle& operator=(const GcHandle&) = delete;
  ~GcHandle();

  // A new handle of the same kind to the same target.
  [[nodiscard]] GcHandle Clone() const;
  // Releases the handle now; the handle is empty afterwards.
  void Reset();

  // The target, or null when the handle is empty, its domain was unloaded or (weak) the target was collected.
  // A thread unknown to the runtime is attached first.
  // @warning Keep the result on the stack (see ObjectRef).
  ObjectRef Target() const;
  // True while the handle is held and its domain is loaded (a weak target may still have been collected).
  bool IsHeld() const;
  explicit operator bool() const { return IsHeld(); }
  bool IsWeak() const { return weak_; }
  // The domain of the target; null for an empty handle or after the domain unloaded.
  Domain* Owner() const;

  // Identity hash of the target when the handle was made; 0 for an empty handle.
  int32_t Hash() const { return hash_; }
  // Same target object. Two empty handles are equal; a collected weak target equals nothing but emptiness.
  friend bool operator==(const GcHandle& a, const GcHandle& b);

 private:
  GcHandle(std::shared_ptr<HandleRegistry> registry, uint32_t handle, int32_t hash, bool weak)
      : registry_(std::move(registry)), handle_(handle), hash_(hash), weak_(weak) {}
  static GcHandle Make(ObjectRef object, bool weak);

  std::shared_ptr<HandleRegistry> registry_;
  uint32_t handle_ = 0;
  int32_t hash_ = 0;
  bool weak_ = false;
};

struct GcHandleHash {
  std::size_t operator()(const GcHandle& handle) const { return static_cast<std::size_t>(handle.Hash()); }
};

}  // namespace Runtime
