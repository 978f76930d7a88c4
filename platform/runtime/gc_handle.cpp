/*
 * Makes, moves, compares and releases handles that a domain's HandleRegistry keeps. A handle
 * shares ownership of the registry, so it can still ask whether the domain has closed it after the
 * Domain object is gone.
 */
#include "runtime/gc_handle.h"

#include "runtime/domain.h"
#include "runtime/handle_registry.h"
#include "runtime/mono_api.h"
#include "runtime/thread_attach.h"

namespace Runtime {

GcHandle GcHandle::Make(ObjectRef object, bool weak) {
  if (!object) return {};
  Domain* domain = Domain::FromRaw(mono_object_get_domain(object.Raw()));
  if (!domain)
    throw detail::Error("System.InvalidOperationException",
                        "A handle can only be made to an object of a domain this host created.");
  const std::shared_ptr<HandleRegistry>& registry = domain->Handles();
  uint32_t handle = registry->Add(object.Raw(), weak);
  // The hash is stored now because it must stay the same after the target is collected or the
  // domain unloads.
  return GcHandle(registry, handle, object.IdentityHash(), weak);
}

GcHandle GcHandle::Strong(ObjectRef object) { return Make(object, false); }
GcHandle GcHandle::Weak(ObjectRef object) { return Make(object, true); }

GcHandle::GcHandle(GcHandle&& other) noexcept
    : registry_(std::move(other.registry_)), handle_(other.handle_), hash_(other.hash_), weak_(other.weak_) {
  // The moved shared_ptr is already null; clearing the numbers makes the source read as empty.
  other.handle_ = 0;
  other.hash_ = 0;
}

GcHandle& GcHandle::operator=(GcHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    registry_ = std::move(other.registry_);
    handle_ = other.handle_;
    hash_ = other.hash_;
    weak_ = other.weak_;
    other.handle_ = 0;
    other.hash_ = 0;
  }
  return *this;
}

GcHandle::~GcHandle() { Reset(); }

GcHandle GcHandle::Clone() const { return Make(Target(), weak_); }

void GcHandle::Reset() {
  if (registry_) {
    // A closed registry has released its handles already, so there is nothing to remove and no
    // need to attach the thread.
    if (!registry_->IsClosed()) {
      EnsureThreadAttached();
      registry_->Remove(handle_);
    }
    registry_.reset();
  }
  handle_ = 0;
  hash_ = 0;
}

ObjectRef GcHandle::Target() const {
  if (!registry_) return {};
  EnsureThreadAttached();
  return ObjectRef(registry_->Target(handle_));
}

bool GcHandle::IsHeld() const { return registry_ && !registry_->IsClosed(); }

Domain* GcHandle::Owner() const { return registry_ ? registry_->Owner() : nullptr; }

bool operator==(const GcHandle& a, const GcHandle& b) {
  bool heldA = a.IsHeld(), heldB = b.IsHeld();
  if (!heldA || !heldB) return heldA == heldB;
  if (a.registry_ == b.registry_ && a.handle_ == b.handle_) return true;
  // Different hashes prove different objects, but equal hashes prove nothing, so the targets are
  // compared. A collected target is null and fails that test.
  if (a.hash_ != b.hash_) return false;
  ObjectRef ta = a.Target();
  return ta && ta == b.Target();
}

}  // namespace Runtime
