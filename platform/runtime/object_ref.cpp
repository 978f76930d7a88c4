/*
 * Reads managed objects through a bare pointer: class, identity hash, text and boxed values.
 * Queries about the class or hash accept a null reference and return an empty result, while
 * ToString and unboxing throw on it. ToString finds its method through the object's own domain and
 * sends the result through Utf8.
 */
#include "runtime/object_ref.h"

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"
#include "runtime/mono_api.h"
#include "runtime/thread_attach.h"

namespace Runtime {

MonoClass* ObjectRef::RawClass() const { return raw_ ? mono_object_get_class(raw_) : nullptr; }

std::string ObjectRef::ClassName() const {
  return raw_ ? detail::ClassFullName(mono_object_get_class(raw_)) : std::string();
}

int32_t ObjectRef::IdentityHash() const { return raw_ ? static_cast<int32_t>(mono_object_hash(raw_)) : 0; }

// System.String is sealed, so comparing the exact class is enough.
bool ObjectRef::IsString() const { return raw_ && mono_object_get_class(raw_) == mono_get_string_class(); }

std::string ObjectRef::Utf8() const {
  if (!raw_) return {};
  if (!IsString()) throw detail::Error("System.InvalidCastException", "A " + ClassName() + " is not a string.");
  detail::MonoText text(mono_string_to_utf8(reinterpret_cast<MonoString*>(raw_)));
  return text ? std::string(text.get()) : std::string();
}

std::string ObjectRef::ToString() const {
  if (!raw_) throw Engine::Exception::NullReference();
  // Through the reflective invoke rather than the runtime's own to-string call, which runs managed code
  // without entering the state managed code needs, and aborts once that code makes an internal call.
  Domain* domain = Domain::FromRaw(mono_object_get_domain(raw_));
  if (!domain) throw detail::Error("System.InvalidOperationException", "The object belongs to no domain of this host.");
  // Looked up on System.Object, yet the virtual Invoke runs the override of the object's class. If
  // that override returns null, Utf8 turns it into "".
  Method* toString = domain->CoreClass("System.Object")->FindMethod("ToString", 0);
  return toString->Invoke(*this).Utf8();
}

const void* ObjectRef::UnboxChecked(std::string_view managedName, std::size_t size) const {
  if (!raw_)
    throw Engine::Exception::NullReference("Cannot unbox a null reference as " + std::string(managedName) + ".");
  MonoClass* klass = mono_object_get_class(raw_);
  MonoClass* value = klass;
  // Only the name check uses the underlying type: a boxed enum stored as int compares as
  // "System.Int32" and must still be 4 bytes wide.
  if (mono_class_is_enum(klass)) value = mono_class_from_mono_type(mono_class_enum_basetype(klass));
  uint32_t align = 0;
  if (!mono_class_is_valuetype(klass) || detail::ClassFullName(value) != managedName ||
      static_cast<std::size_t>(mono_class_value_size(klass, &align)) != size)
    throw detail::Error("System.InvalidCastException",
                        "A " + ClassName() + " is not a boxed " + std::string(managedName) + ".");
  // This points into the managed object itself, so it is good only while the object stays alive
  // and in place; Unbox copies the bytes out at once.
  return mono_object_unbox(raw_);
}

}  // namespace Runtime
