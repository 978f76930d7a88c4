#pragma once
// IHotAdaptor: what every adaptor component exposes about the managed object it hosts. Adaptor components
// derive from Engine::Component and from this interface; the tools find them by it, and the bridge binds
// them through it (add the component, bind the instance, then call the wake-up handler).

#include "runtime/object_ref.h"

namespace Runtime {
class Domain;
}

namespace Kavra::Core {

class IHotAdaptor {
 public:
  virtual ~IHotAdaptor() = default;
  // The hosted managed object; null when the adaptor hosts none (yet, or any more).
  // @warning Keep the result on the stack (see Runtime::ObjectRef).
  virtual Runtime::ObjectRef HotInstance() const = 0;
  // The domain the hosted object lives in; null when none.
  virtual const Runtime::Domain* HotDomain() const = 0;
  // Hosts `instance` of `domain`; a null instance (or domain) leaves the adaptor unbound.
  virtual void BindHot(Runtime::Domain* domain, Runtime::ObjectRef instance) = 0;
  // The wake-up handler ("Awake"): once bound, hands the managed life-cycle to the dispatcher; does nothing
  // when unbound, already waking or awake.
  virtual void WakeUp() = 0;
  // Unbound and not awake again, so that a clone's copy can host its own object and wake afresh.
  virtual void ResetHot() { BindHot(nullptr, Runtime::ObjectRef()); }
};

}  // namespace Kavra::Core
