/*
 * Works out whether a field holds a one-dimensional array or the core library's List`1, then
 * creates such collections and fills them from boxed items. OfField records the kind, the
 * collection and element classes and, for a list, its Add method; New and Put act on that record.
 * Put writes an array slot by index but appends to a list and ignores the index, so list items
 * must be put in order.
 */
#include "runtime/collection_type.h"

#include <vector>

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/managed_exception.h"
#include "runtime/member.h"
#include "runtime/mono_api.h"

namespace Runtime {

namespace {

// Element types that reflection names by a plain full name, as the value tools look classes up.
std::string PlainElementName(MonoType* type) {
  // The empty name returned for these types tells the caller that the element has no plain name to
  // look up.
  switch (mono_type_get_type(type)) {
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_ARRAY:
    case MONO_TYPE_GENERICINST:
    case MONO_TYPE_VAR:
    case MONO_TYPE_MVAR:
    case MONO_TYPE_PTR:
    case MONO_TYPE_FNPTR: return {};
    default: break;
  }
  MonoClass* klass = mono_class_from_mono_type(type);
  return klass != nullptr ? detail::ClassFullName(klass) : std::string();
}

bool IsCoreList(MonoClass* klass) {
  // The image is compared as well as the name, so a List`1 of the same namespace in another
  // assembly doesn't pass.
  return mono_class_get_image(klass) == mono_get_corlib() &&
         std::string_view(mono_class_get_namespace(klass)) == "System.Collections.Generic" &&
         std::string_view(mono_class_get_name(klass)) == "List`1";
}

}  // namespace

CollectionType CollectionType::OfField(const Field& field) {
  CollectionType shape;
  DomainScope scope(field.Owner().Owner());
  // A generic owner is found by its definition's name, whose field types reflection leaves open.
  if (field.Owner().FullName().find('`') != std::string::npos) {
    shape.kind_ = Kind::Other;
    return shape;
  }
  MonoType* type = mono_field_get_type(field.Raw());
  MonoClass* klass = type != nullptr ? mono_class_from_mono_type(type) : nullptr;
  if (klass == nullptr) return shape;
  switch (mono_type_get_type(type)) {
    case MONO_TYPE_SZARRAY:
      shape.kind_ = Kind::Array;
      shape.collection_ = klass;
      shape.element_ = mono_class_get_element_class(klass);
      break;
    case MONO_TYPE_ARRAY: shape.kind_ = Kind::Other; return shape;
    case MONO_TYPE_GENERICINST: {
      // Other generic types, such as Dictionary`2, return the default shape and not Kind::Other.
      if (!IsCoreList(klass)) return shape;
      // Add on the closed list type has the element type as its only parameter: for List<int> that
      // is System.Int32. This avoids reading the generic arguments.
      MonoMethod* add = mono_class_get_method_from_name(klass, "Add", 1);
      MonoMethodSignature* signature = add != nullptr ? mono_method_signature(add) : nullptr;
      void* iterator = nullptr;
      MonoType* element = signature != nullptr ? mono_signature_get_params(signature, &iterator) : nullptr;
      if (element == nullptr) {
        shape.kind_ = Kind::Other;
        return shape;
      }
      shape.kind_ = Kind::List;
      shape.collection_ = klass;
      shape.element_ = mono_class_from_mono_type(element);
      shape.add_ = add;
      break;
    }
    default: return shape;
  }
  if (shape.element_ == nullptr) {
    shape.kind_ = Kind::Other;
    return shape;
  }
  shape.elementName_ = PlainElementName(mono_class_get_type(shape.element_));
  return shape;
}

ObjectRef CollectionType::New(const Domain& domain, std::size_t count) const {
  // A list starts empty whatever count says, and its parameterless constructor must run before Add
  // can be used.
  if (kind_ == Kind::List) return domain.Wrap(collection_).Instantiate();
  if (kind_ != Kind::Array) throw detail::Error("System.InvalidOperationException", "Not an array or list type.");
  DomainScope scope(domain);
  // Allocation takes the element class, not the array class kept in collection_.
  return ObjectRef(reinterpret_cast<MonoObject*>(mono_array_new(domain.Raw(), element_, count)));
}

void CollectionType::Put(const Domain& domain, ObjectRef collection, std::size_t index, ObjectRef item) const {
  DomainScope scope(domain);
  MonoObject* value = item.Raw();
  // An item of the wrong type is treated as null, so it ends up as a null reference or the default
  // value and raises no error.
  if (value != nullptr && mono_object_isinst(value, element_) == nullptr) value = nullptr;
  const bool valueType = mono_class_is_valuetype(element_);
  if (kind_ == Kind::Array) {
    auto* array = reinterpret_cast<MonoArray*>(collection.Raw());
    const int size = mono_array_element_size(collection_);
    // The index must be below the array's length, because the address is plain arithmetic on the
    // element size.
    void* slot = mono_array_addr_with_size(array, size, index);
    // Stores into the managed heap go through the write barrier so that the collector learns of
    // new references. Value types need it too, since a struct may contain references.
    if (!valueType)
      mono_gc_wbarrier_set_arrayref(array, slot, value);
    else if (value != nullptr)  // a new array's slot already holds the default
      mono_gc_wbarrier_value_copy(slot, mono_object_unbox(value), 1, element_);
    return;
  }
  std::vector<unsigned char> zero;
  // The invoke takes the object itself for a reference parameter and a pointer to the data for a
  // value type. &argument then serves as the one-entry parameter array.
  void* argument = value;
  if (valueType && value != nullptr) {
    argument = mono_object_unbox(value);
  } else if (valueType) {
    uint32_t align = 0;
    // A null item must still add an element, or later ones would move up. Zeroed bytes of the
    // value's size give the default: four for List<int>.
    zero.assign(static_cast<std::size_t>(mono_class_value_size(element_, &align)), 0);
    argument = zero.data();
  }
  MonoObject* exception = nullptr;
  mono_runtime_invoke(add_, collection.Raw(), &argument, &exception);
  // The invoke hands back a managed exception through its last parameter, so it has to be rethrown
  // here as a C++ one.
  if (exception != nullptr) throw ManagedException::FromObject(ObjectRef(exception));
}

}  // namespace Runtime
