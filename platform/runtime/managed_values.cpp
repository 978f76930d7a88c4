#include "runtime/managed_values.h"

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/mono_api.h"

namespace Runtime {

Domain* CurrentDomain() { return Domain::FromRaw(mono_domain_get()); }

Class* ClassOfTypeObject(const Domain& domain, ObjectRef typeObject) {
  if (!typeObject) return nullptr;
  DomainScope scope(domain);
  static MonoClass* const typeClass = mono_class_from_name(mono_get_corlib(), "System", "Type");
  if (mono_object_isinst(typeObject.Raw(), typeClass) == nullptr) return nullptr;
  MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(typeObject.Raw()));
  MonoClass* klass = type != nullptr ? mono_class_from_mono_type(type) : nullptr;
  return klass != nullptr ? &domain.Wrap(klass) : nullptr;
}

ObjectRef TypeObjectOf(const Class& klass) {
  DomainScope scope(klass.Owner());
  return ObjectRef(
      reinterpret_cast<MonoObject*>(mono_type_get_object(klass.Owner().Raw(), mono_class_get_type(klass.Raw()))));
}

ObjectRef NewArray(const Class& element, std::span<const ObjectRef> items) {
  DomainScope scope(element.Owner());
  MonoArray* array = mono_array_new(element.Owner().Raw(), element.Raw(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] && mono_object_isinst(items[i].Raw(), element.Raw()) == nullptr)
      throw Engine::Exception("System.ArrayTypeMismatchException",
                              items[i].ClassName() + " cannot be stored in an array of " + element.FullName() + ".");
    mono_array_setref(array, i, items[i].Raw());
  }
  return ObjectRef(reinterpret_cast<MonoObject*>(array));
}

ObjectRef MemberwiseCopy(ObjectRef object) {
  if (!object) return {};
  return ObjectRef(mono_object_clone(object.Raw()));
}

}  // namespace Runtime
