/*
 * Maps type objects to classes and back, reads delegate signatures from metadata, and creates
 * arrays and object copies through Mono's embedding API. The functions do not build on each other
 * and share no state. Core library classes are looked up once and kept in function-local statics,
 * which works across domains because Mono shares the core library between them.
 */
#include "runtime/managed_values.h"

#include <cstdint>
#include <string_view>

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
  // The type object belongs to the class's own domain, whichever domain the caller is in.
  DomainScope scope(klass.Owner());
  return ObjectRef(
      reinterpret_cast<MonoObject*>(mono_type_get_object(klass.Owner().Raw(), mono_class_get_type(klass.Raw()))));
}

// An empty result means Unknown and leaves the answer to reflection; NotDelegate is given only
// where the metadata settles the question. The checks go from the cheap type code to the class and
// then to its methods.
DelegateShape DelegateShapeOf(ObjectRef typeObject) {
  using Kind = DelegateShape::Kind;
  if (!typeObject) return {};
  static MonoClass* const runtimeType = mono_class_from_name(mono_get_corlib(), "System", "RuntimeType");
  static MonoClass* const delegateClass = mono_class_from_name(mono_get_corlib(), "System", "Delegate");
  // Compares the exact class instead of using isinst, because a Type subclass written in managed
  // code has no MonoType to read.
  if (mono_object_get_class(typeObject.Raw()) != runtimeType) return {};
  MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(typeObject.Raw()));
  if (type == nullptr) return {};
  switch (mono_type_get_type(type)) {
    case MONO_TYPE_CLASS:
    case MONO_TYPE_GENERICINST: break;
    case MONO_TYPE_VAR:
    case MONO_TYPE_MVAR: return {};       // a generic parameter may be constrained to a delegate type
    default: return {Kind::NotDelegate};  // values, strings, arrays, pointers …
  }
  // By-ref is a flag beside the type code, so a "ref Action" still reports MONO_TYPE_CLASS and
  // passes the switch above.
  if (mono_type_is_byref(type)) return {Kind::NotDelegate};
  MonoClass* klass = mono_class_from_mono_type(type);
  if (klass == nullptr) return {};
  // The abstract test rules out System.Delegate and System.MulticastDelegate, which are assignable
  // to Delegate but declare no Invoke.
  if (!mono_class_is_assignable_from(delegateClass, klass) ||
      (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0)
    return {Kind::NotDelegate};
  MonoMethod* invoke = nullptr;
  void* iterator = nullptr;
  // The iterator must start as null. The loop goes on after the first match, since only a full
  // pass shows that there is no second public Invoke.
  while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
    uint32_t implementation = 0;
    if (std::string_view(mono_method_get_name(method)) != "Invoke" ||
        (mono_method_get_flags(method, &implementation) & MONO_METHOD_ATTR_ACCESS_MASK) != MONO_METHOD_ATTR_PUBLIC)
      continue;
    if (invoke != nullptr) return {};  // more than one: reflection's lookup decides
    invoke = method;
  }
  MonoMethodSignature* signature = invoke != nullptr ? mono_method_signature(invoke) : nullptr;
  if (signature == nullptr) return {};
  // A Func<int, string> gives one parameter and returnsValue true; a plain Action gives zero and
  // false.
  return {Kind::Delegate, static_cast<int>(mono_signature_get_param_count(signature)),
          mono_type_get_type(mono_signature_get_return_type(signature)) != MONO_TYPE_VOID};
}

ObjectRef NewArray(const Class& element, std::span<const ObjectRef> items) {
  DomainScope scope(element.Owner());
  MonoArray* array = mono_array_new(element.Owner().Raw(), element.Raw(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // mono_array_setref stores without a type check, so each non-null item is tested first. Null
    // items skip the test and are stored as null. When an item fails, the partly filled array is
    // simply left to the garbage collector.
    if (items[i] && mono_object_isinst(items[i].Raw(), element.Raw()) == nullptr)
      throw Engine::Exception("System.ArrayTypeMismatchException",
                              items[i].ClassName() + " cannot be stored in an array of " + element.FullName() + ".");
    mono_array_setref(array, i, items[i].Raw());
  }
  return ObjectRef(reinterpret_cast<MonoObject*>(array));
}

ObjectRef MemberwiseCopy(ObjectRef object) {
  if (!object) return {};
  // The clone is shallow: reference fields of the copy point to the same objects as those of the
  // original.
  return ObjectRef(mono_object_clone(object.Raw()));
}

}  // namespace Runtime
