/*
 * Enters the domain first, then the running state; destruction leaves that state before domain_ is
 * destroyed.
 */
#include "runtime/call_scope.h"

#include "runtime/thread_state.h"

namespace Runtime {

ManagedCallScope::ManagedCallScope(const Domain& domain) : domain_(domain) { cookie_ = detail::EnterRunning(); }

ManagedCallScope::~ManagedCallScope() { detail::LeaveRunning(cookie_); }

}  // namespace Runtime
