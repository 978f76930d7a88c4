#pragma once
// Hook descriptors: does a managed object's class override a virtual hook of its facade base?
//
// The facade base (say a drag base with `virtual void KOnDrag(…)`) lives in a facade assembly. A class of the
// game that overrides the hook has its implementation outside the facades; one that does not reaches the
// facade's own method, which counts as no override, as does an override inside the facades themselves. The
// answer depends only on the object's class and is remembered per class.

#include <mutex>
#include <string_view>
#include <unordered_map>

#include "runtime/mono_fwd.h"
#include "runtime/object_ref.h"

namespace Runtime {

class Class;
class Method;

class HookDescriptor {
 public:
  // The virtual `hookName` with `paramCount` parameters of `facadeBase` (or its bases). Throws
  // Engine::Exception (System.MissingMethodException) when there is none, System.ArgumentException when it
  // is not virtual.
  HookDescriptor(const Class& facadeBase, std::string_view hookName, int paramCount);
  HookDescriptor(const HookDescriptor&) = delete;
  HookDescriptor& operator=(const HookDescriptor&) = delete;

  const Method& Base() const { return *base_; }
  // The override that a call of the hook on `instance` reaches, or null when only facade code implements it.
  // @warning `instance` must derive from the facade base.
  const Method* OverrideFor(ObjectRef instance) const;
  bool IsOverriddenBy(ObjectRef instance) const { return OverrideFor(instance) != nullptr; }

 private:
  const Method* base_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<MonoClass*, const Method*> byClass_;
};

}  // namespace Runtime
