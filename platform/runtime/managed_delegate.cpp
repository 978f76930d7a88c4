/*
 * Prepares native code to call a managed delegate: a scope attaches the thread, enters the domain
 * that owns the handle and resolves the target, then restores the earlier domain on exit. The
 * Invoke lookup checks type and argument count before handing back the wrapped method. Equality
 * runs inside such a scope and defers to the managed Equals.
 */
#include "runtime/managed_delegate.h"

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/mono_api.h"
#include "runtime/thread_attach.h"

namespace Runtime::detail {

const Method& DelegateInvoke(ObjectRef delegate, int paramCount) {
  Domain* domain = Domain::FromRaw(mono_object_get_domain(delegate.Raw()));
  if (!domain) throw Error("System.InvalidOperationException", "The delegate belongs to no domain of this host.");
  Class& klass = domain->ClassOf(delegate);
  if (!klass.IsDelegate()) throw Error("System.ArgumentException", "A " + klass.FullName() + " is not a delegate.");
  MonoMethod* invoke = mono_get_delegate_invoke(klass.Raw());
  if (!invoke) throw Error("System.ArgumentException", "The delegate " + klass.FullName() + " has no Invoke.");
  const Method& method = domain->Wrap(invoke);
  if (method.ParamCount() != paramCount)
    throw Error("System.ArgumentException", "The delegate " + klass.FullName() + " takes " +
                                                std::to_string(method.ParamCount()) + " arguments, not " +
                                                std::to_string(paramCount) + ".");
  return method;
}

bool DelegatesEqual(const GcHandle& a, const GcHandle& b) {
  // Two empty handles are equal, one empty and one held are not; neither case enters a domain.
  if (!a.IsHeld() || !b.IsHeld()) return a.IsHeld() == b.IsHeld();
  DelegateCallScope scope(a);
  ObjectRef other = b.Target();
  Domain* domain = a.Owner();
  Class* delegateClass = domain ? domain->CoreClass("System.Delegate") : nullptr;
  Method* equals = delegateClass ? delegateClass->FindMethod("Equals", 1) : nullptr;
  if (!equals) return false;
  return equals->Invoke(scope.Target(), {Arg(other)}).Unbox<bool>();
}

DelegateCallScope::DelegateCallScope(const GcHandle& handle) {
  Domain* domain = handle.Owner();
  if (!domain || !domain->IsLoaded())
    throw Engine::Exception::NullReference("The delegate is empty or its domain has unloaded.");
  // Must precede mono_domain_get, since a thread Mono does not know has no current domain.
  EnsureThreadAttached();
  MonoDomain* current = mono_domain_get();
  if (current != domain->Raw()) {
    if (!mono_domain_set(domain->Raw(), false))
      throw Error("System.InvalidOperationException", "The delegate's domain is unloading.");
    // Set only after a real switch, so the destructor leaves alone a thread that was already in
    // this domain.
    previous_ = current;
  }
  target_ = handle.Target();
}

DelegateCallScope::~DelegateCallScope() {
  // Forced, so the thread can return even to a domain that has begun unloading.
  if (previous_) mono_domain_set(previous_, true);
}

}  // namespace Runtime::detail
