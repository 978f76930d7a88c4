/*
 * Looks up a virtual method on a facade class once, then tells for a given object whether code
 * outside the facades implements it. The constructor refuses a missing or non-virtual method, so
 * later queries can rely on `base_`. Queries go through a map keyed by the object's class; a miss
 * asks the runtime for the implementation and stores the answer.
 */
#include "runtime/hook.h"

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"
#include "runtime/mono_api.h"

namespace Runtime {

HookDescriptor::HookDescriptor(const Class& facadeBase, std::string_view hookName, int paramCount)
    : base_(facadeBase.FindMethod(hookName, paramCount)) {
  if (!base_)
    throw detail::Error("System.MissingMethodException", facadeBase.FullName() + " has no hook " +
                                                             std::string(hookName) + " taking " +
                                                             std::to_string(paramCount) + " arguments.");
  if (!base_->IsVirtual())
    throw detail::Error("System.ArgumentException",
                        facadeBase.FullName() + "." + std::string(hookName) + " is not virtual.");
}

const Method* HookDescriptor::OverrideFor(ObjectRef instance) const {
  if (!instance) throw Engine::Exception::NullReference("A hook was asked about a null instance.");
  MonoClass* klass = mono_object_get_class(instance.Raw());
  {
    // The lock covers the lookup alone and is released before the runtime is asked, so two threads
    // may resolve the same class at once.
    std::lock_guard lock(mutex_);
    if (auto it = byClass_.find(klass); it != byClass_.end()) return it->second;
  }
  const Domain& domain = base_->Owner().Owner();
  DomainScope scope(domain);
  MonoMethod* resolved = mono_object_get_virtual_method(instance.Raw(), base_->Raw());
  const Method* found = nullptr;
  // An implementation inside the facades is the native base's own, not an override.
  if (resolved && !domain.Cache().IsFacadeImage(mono_class_get_image(mono_method_get_class(resolved))))
    found = &domain.Wrap(resolved);
  std::lock_guard lock(mutex_);
  // A null answer is stored as well, so a class without an override is not resolved again. If
  // another thread stored the class first, emplace keeps that entry.
  byClass_.emplace(klass, found);
  return found;
}

}  // namespace Runtime
