/*
 * Answers questions about one managed class and creates its instances, turning raw runtime handles
 * into the wrappers its domain hands out. The memoised lookups share one pattern: look in the map
 * under the mutex, search the runtime with the mutex released, then lock again to store the
 * result. Calls that wrap handles or allocate objects open a DomainScope on the owner first.
 * Instantiate combines FindOwnMethod and New, then runs the constructor on the new object.
 */
#include "runtime/class.h"

#include <bit>

#include "runtime/domain.h"
#include "runtime/managed_exception.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/mono_api.h"

namespace Runtime {

namespace detail {
// Nested classes recurse outwards, since only the outermost one has a namespace; the separator is
// handed on so that each level uses the same one.
std::string ClassFullName(MonoClass* klass, char nestedSeparator) {
  std::string name = mono_class_get_name(klass);
  MonoClass* outer = mono_class_get_nesting_type(klass);
  if (outer) return ClassFullName(outer, nestedSeparator) + nestedSeparator + name;
  const char* ns = mono_class_get_namespace(klass);
  return ns && *ns ? std::string(ns) + "." + name : name;
}

std::string TypeFullName(MonoType* type) {
  MonoClass* klass = mono_class_from_mono_type(type);
  std::string name = klass ? ClassFullName(klass) : "?";
  // The class behind a by-ref type is the plain one, so the "&" has to be added from the type: a
  // ref int gives "System.Int32&".
  if (mono_type_is_byref(type)) name += "&";
  return name;
}
}  // namespace detail

namespace {
using detail::Error;
}

Class::Class(const Domain& owner, MonoClass* raw)
    : owner_(&owner),
      raw_(raw),
      namespace_(mono_class_get_namespace(raw)),
      name_(mono_class_get_name(raw)),
      fullName_(detail::ClassFullName(raw)) {}

MonoImage* Class::Image() const { return mono_class_get_image(raw_); }
std::string Class::MetadataName() const { return detail::ClassFullName(raw_, '/'); }

// Null for System.Object and for interfaces, which is what ends the base walk in FindMethod.
Class* Class::Parent() const {
  DomainScope scope(*owner_);
  MonoClass* parent = mono_class_get_parent(raw_);
  return parent ? &owner_->Wrap(parent) : nullptr;
}

Class* Class::DeclaringClass() const {
  DomainScope scope(*owner_);
  MonoClass* outer = mono_class_get_nesting_type(raw_);
  return outer ? &owner_->Wrap(outer) : nullptr;
}

std::vector<Class*> Class::NestedClasses() const {
  DomainScope scope(*owner_);
  std::vector<Class*> nested;
  void* iter = nullptr;
  while (MonoClass* k = mono_class_get_nested_types(raw_, &iter)) nested.push_back(&owner_->Wrap(k));
  return nested;
}

bool Class::IsValueType() const { return mono_class_is_valuetype(raw_); }
bool Class::IsEnum() const { return mono_class_is_enum(raw_); }
bool Class::IsInterface() const { return (mono_class_get_flags(raw_) & MONO_TYPE_ATTR_INTERFACE) != 0; }
// C# static classes are abstract and sealed in metadata, so this is true for them as well and New
// refuses them.
bool Class::IsAbstract() const { return (mono_class_get_flags(raw_) & MONO_TYPE_ATTR_ABSTRACT) != 0; }
bool Class::IsDelegate() const { return mono_class_is_delegate(raw_); }
int Class::ValueSize() const {
  DomainScope scope(*owner_);
  if (!IsValueType()) return 0;
  uint32_t align = 0;
  return mono_class_value_size(raw_, &align);
}
bool Class::IsAssignableFrom(const Class& other) const {
  DomainScope scope(*owner_);
  // raw_ is the target and other the source: with this as System.Object and other as System.String
  // the answer is true, the other way round it is false.
  return mono_class_is_assignable_from(raw_, other.raw_);
}

Method* Class::FindOwnMethod(std::string_view name, int paramCount) const {
  DomainScope scope(*owner_);
  // The runtime wants a null-terminated name, which a string_view doesn't promise.
  std::string n(name);
  MonoMethod* m = mono_class_get_method_from_name(raw_, n.c_str(), paramCount);
  return m ? &owner_->Wrap(m) : nullptr;
}

Method* Class::FindMethod(std::string_view name, int paramCount) const {
  // The count is part of the key, so "Update/0" and "Update/1" are separate entries. Overloads
  // with the same count share one entry and can't be told apart here.
  std::string key = std::string(name) + "/" + std::to_string(paramCount);
  {
    std::lock_guard lock(mutex_);
    if (auto it = methods_.find(key); it != methods_.end()) return it->second;
  }
  Method* found = nullptr;
  // The nearest class wins, so an override or hiding method is found before the base's. The bases
  // are asked through FindOwnMethod, so only this class's map gets an entry.
  for (const Class* k = this; k && !found; k = k->Parent()) found = k->FindOwnMethod(name, paramCount);
  std::lock_guard lock(mutex_);
  methods_.emplace(std::move(key), found);
  return found;
}

std::vector<Method*> Class::Methods() const {
  DomainScope scope(*owner_);
  std::vector<Method*> methods;
  void* iter = nullptr;
  while (MonoMethod* m = mono_class_get_methods(raw_, &iter)) methods.push_back(&owner_->Wrap(m));
  return methods;
}

Field* Class::FindField(std::string_view name) const {
  DomainScope scope(*owner_);
  std::string key(name);
  {
    std::lock_guard lock(mutex_);
    if (auto it = fields_.find(key); it != fields_.end()) return it->second;
  }
  Field* found = nullptr;
  // Starting at this class lets a field that hides a base's field of the same name win.
  for (MonoClass* k = raw_; k && !found; k = mono_class_get_parent(k))
    if (MonoClassField* f = mono_class_get_field_from_name(k, key.c_str())) found = &owner_->Wrap(f);
  std::lock_guard lock(mutex_);
  fields_.emplace(std::move(key), found);
  return found;
}

Property* Class::FindProperty(std::string_view name) const {
  DomainScope scope(*owner_);
  std::string key(name);
  {
    std::lock_guard lock(mutex_);
    if (auto it = properties_.find(key); it != properties_.end()) return it->second;
  }
  Property* found = nullptr;
  // The same order as for fields: the most derived declaration is found first.
  for (MonoClass* k = raw_; k && !found; k = mono_class_get_parent(k))
    if (MonoProperty* p = mono_class_get_property_from_name(k, key.c_str())) found = &owner_->Wrap(p);
  std::lock_guard lock(mutex_);
  properties_.emplace(std::move(key), found);
  return found;
}

std::vector<Field*> Class::Fields() const {
  DomainScope scope(*owner_);
  std::vector<Field*> fields;
  void* iter = nullptr;
  while (MonoClassField* f = mono_class_get_fields(raw_, &iter)) fields.push_back(&owner_->Wrap(f));
  return fields;
}

std::string Class::EnumUnderlyingType() const {
  DomainScope scope(*owner_);
  if (!IsEnum()) return {};
  return detail::TypeFullName(mono_class_enum_basetype(raw_));
}

ObjectRef Class::BoxEnum(int64_t value) const {
  if (!IsEnum()) throw Error("System.ArgumentException", fullName_ + " is not an enum type.");
  static_assert(std::endian::native == std::endian::little, "the value's low bytes come first");
  DomainScope scope(*owner_);
  // Boxing copies only as many bytes as the underlying type has, starting at the address of value.
  // For a byte enum, 258 (0x102) is therefore boxed as 2.
  return ObjectRef(mono_value_box(owner_->Raw(), raw_, &value));
}

std::vector<EnumEntry> Class::EnumEntries() const {
  std::vector<EnumEntry> entries;
  if (!IsEnum()) return entries;
  DomainScope scope(*owner_);
  int kind = mono_type_get_type(mono_class_enum_basetype(raw_));
  MonoVTable* vtable = mono_class_vtable(owner_->Raw(), raw_);
  void* iter = nullptr;
  while (MonoClassField* f = mono_class_get_fields(raw_, &iter)) {
    uint32_t flags = mono_field_get_flags(f);
    // The constants are static literal fields. The instance field that holds an enum's number is
    // not static and is skipped here.
    if (!(flags & MONO_FIELD_ATTR_STATIC) || !(flags & MONO_FIELD_ATTR_LITERAL)) continue;
    union {
      int8_t i1;
      uint8_t u1;
      int16_t i2;
      uint16_t u2;
      int32_t i4;
      uint32_t u4;
      int64_t i8;
      uint64_t u8;
    } v{};
    // The runtime writes only the underlying type's width, so the remaining bytes must already be
    // zero.
    v.u8 = 0;
    mono_field_static_get_value(vtable, f, &v);
    int64_t value = 0;
    // Reading through the member of matching width and sign does the extension: the byte 0xFF
    // reads 255 through u1 but -1 through i1.
    switch (kind) {
      case MONO_TYPE_I1: value = v.i1; break;
      case MONO_TYPE_U1:
      case MONO_TYPE_BOOLEAN: value = v.u1; break;
      case MONO_TYPE_I2: value = v.i2; break;
      case MONO_TYPE_U2:
      case MONO_TYPE_CHAR: value = v.u2; break;
      case MONO_TYPE_I4: value = v.i4; break;
      case MONO_TYPE_U4: value = v.u4; break;
      default: value = v.i8; break;  // 64-bit; an unsigned one above INT64_MAX keeps its bits
    }
    entries.push_back({mono_field_get_name(f), value});
  }
  return entries;
}

ObjectRef Class::New() const {
  if (IsAbstract() || IsInterface())
    throw Error("System.MissingMethodException",
                "Cannot create an instance of the abstract class or interface " + fullName_ + ".");
  DomainScope scope(*owner_);
  MonoObject* object = mono_object_new(owner_->Raw(), raw_);
  if (!object) throw Error("System.TypeLoadException", "Cannot create an instance of " + fullName_ + ".");
  return ObjectRef(object);
}

ObjectRef Class::Instantiate(std::span<const Arg> args) const {
  // Constructors aren't inherited, so only this class's own are searched. The choice goes by the
  // number of arguments, not their types.
  Method* ctor = FindOwnMethod(".ctor", static_cast<int>(args.size()));
  // A struct need not declare a parameterless constructor; without one, the zeroed box from New is
  // already its default value.
  if (!ctor && !(IsValueType() && args.empty()))
    throw Error("System.MissingMethodException",
                "No constructor of " + fullName_ + " takes " + std::to_string(args.size()) + " arguments.");
  ObjectRef object = New();
  // If the constructor throws, the exception leaves from here and the caller never gets the
  // half-built object.
  if (ctor) ctor->InvokeNonVirtual(object, args);
  return object;
}

}  // namespace Runtime
