#pragma once
// A batch of calls into one domain, such as a frame pass calling every component's thunk.
//
// Outside managed code an attached thread sits in the runtime's "blocking" state, so every call into managed
// code pays a state change on the way in and out (the runtime copies the stack segment each time). Inside a
// ManagedCallScope the thread stays in the running state and the domain stays current, and the calls skip
// that work (see kavra_runtime_bench for the numbers on this machine).
//
// @warning Do not wait on other threads inside the scope. Under the runtime's hybrid suspend mode (not the
//          host's default, see HostOptions::preemptiveSuspend) a collection waits for a running thread to
//          reach a safe point, and a thread waiting in native code never does.

#include "runtime/domain.h"

namespace Runtime {

class [[nodiscard]] ManagedCallScope {
 public:
  explicit ManagedCallScope(const Domain& domain);
  ~ManagedCallScope();
  ManagedCallScope(const ManagedCallScope&) = delete;
  ManagedCallScope& operator=(const ManagedCallScope&) = delete;

 private:
  DomainScope domain_;
  void* cookie_ = nullptr;
};

}  // namespace Runtime
