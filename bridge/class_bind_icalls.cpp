/*
 * Connects interpreted ClassBind calls to the native component. AddClass and Active share one
 * shape: resolve the component, pull the managed object's inputs into its native entry, run the
 * operation, push the results back. If the operation throws, the push is skipped and the managed
 * object keeps its earlier flags. Managed fields are looked up by name at each call.
 */
#include "bridge/class_bind_icalls.h"

#include <string>

#include "bridge/class_bind.h"
#include "bridge/class_bind_engine_objects.h"
#include "engine/exception.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/icall.h"
#include "runtime/member.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Core {

namespace {

ClassBind& BindOf(Runtime::ObjectRef bind) {
  // The cast gives null for a null pointer as well as for an object of another type, and both end
  // in the same exception.
  auto* cb = dynamic_cast<ClassBind*>(Runtime::EngineObjectOf(bind));
  if (cb == nullptr) throw Engine::Exception::NullReference("The ClassBind has been destroyed.");
  return *cb;
}

const Runtime::Domain& DomainOf(Runtime::ObjectRef object) {
  // This temporary weak handle serves only to learn the owning domain; it does not keep the object
  // alive.
  Runtime::GcHandle probe = Runtime::GcHandle::Weak(object);
  const Runtime::Domain* domain = probe.Owner();
  if (domain == nullptr)
    throw Engine::Exception("System.ArgumentNullException", "Value cannot be null.\nParameter name: classData");
  return *domain;
}

const Runtime::Field& FieldOf(const Runtime::Class& type, std::string_view name) {
  const Runtime::Field* field = type.FindField(name);
  if (field == nullptr)
    throw Engine::Exception("System.MissingFieldException", type.FullName() + "." + std::string(name));
  return *field;
}

// The managed entry's stored part, as interpreted code set it.
ClassData& Pull(ClassBind& cb, Runtime::ObjectRef data) {
  const Runtime::Class& type = DomainOf(data).ClassOf(data);
  // The same managed object leads to the same entry on later calls, so the adaptor recorded by
  // AddClass is there when Active is called.
  ClassData& entry = cb.ManagedEntry(data);
  entry.classNamespace = FieldOf(type, "classNamespace").Get(data).Utf8();
  entry.className = FieldOf(type, "className").Get(data).Utf8();
  entry.activeAfter = FieldOf(type, "activeAfter").GetValue<bool>(data);
  return entry;
}

// The run-time part, back to the managed entry.
void Push(const ClassData& entry, Runtime::ObjectRef data) {
  const Runtime::Domain& domain = DomainOf(data);
  const Runtime::Class& type = domain.ClassOf(data);
  // These flags go one way: Pull does not read them, so values set by interpreted code are
  // overwritten here.
  FieldOf(type, "added").Set(data, entry.Added);
  FieldOf(type, "boundData").Set(data, entry.BoundData);
  FieldOf(type, "activated").Set(data, entry.Activated);
  FieldOf(type, "clrInstance").Set(data, ClassBindEngineObjects::Wrap(domain, entry.ClrInstance.Get()));
}

Runtime::ObjectRef AddClass(Runtime::ObjectRef bind, Runtime::ObjectRef data) {
  ClassBind& cb = BindOf(bind);
  ClassData& entry = Pull(cb, data);
  Runtime::ObjectRef instance = cb.AddClass(entry);
  Push(entry, data);
  return instance;
}

void Active(Runtime::ObjectRef bind, Runtime::ObjectRef data) {
  ClassBind& cb = BindOf(bind);
  ClassData& entry = Pull(cb, data);
  // The Remove inside Active takes effect at the end of the frame, so it does not invalidate
  // `entry` before the push.
  cb.Active(entry);
  Push(entry, data);
}

void BindSelf(Runtime::ObjectRef bind) { BindOf(bind).BindSelf(); }

}  // namespace

void RegisterClassBindIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.ClassBind", {
                                           Icall<&AddClass>("AddClassNative"),
                                           Icall<&Active>("ActiveNative"),
                                           Icall<&BindSelf>("BindSelfNative"),
                                       });
}

}  // namespace Kavra::Core
