/*
 * Reads and writes fields through the runtime's field functions, and properties through their
 * accessor methods. Field access enters the owner's domain and checks the instance; a write also
 * fits the value to the field's type before storing it. Both public field setters end in Store and
 * differ only in whether the instance's class is checked. Properties look up their accessors at
 * construction and leave checks and conversion to Method::Invoke.
 */
#include "runtime/member.h"

#include "runtime/arg_pack.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"
#include "runtime/mono_api.h"

namespace Runtime {

namespace {
using detail::Error;

// With checkClass false the null test still runs; only the class test is skipped. That test uses
// isinst, so instances of derived classes pass.
void RequireInstance(ObjectRef self, const Class& owner, const std::string& name, bool checkClass = true) {
  if (!self)
    throw Engine::Exception::NullReference("The instance member " + owner.FullName() + "." + name +
                                           " was used without an instance.");
  if (checkClass && !mono_object_isinst(self.Raw(), owner.Raw()))
    throw Error("System.ArgumentException",
                "The member " + owner.FullName() + "." + name + " was used on a " + self.ClassName() + ".");
}
}  // namespace

Field::Field(const Class& owner, MonoClassField* raw)
    : owner_(&owner),
      raw_(raw),
      name_(mono_field_get_name(raw)),
      typeName_(detail::TypeFullName(mono_field_get_type(raw))) {}

bool Field::IsStatic() const { return (mono_field_get_flags(raw_) & MONO_FIELD_ATTR_STATIC) != 0; }
bool Field::IsLiteral() const { return (mono_field_get_flags(raw_) & MONO_FIELD_ATTR_LITERAL) != 0; }
bool Field::IsPublic() const {
  // Access is a number within the masked bits, not a single flag: public is 6 and family is 4, so
  // testing for a common bit would mix them up.
  return (mono_field_get_flags(raw_) & MONO_FIELD_ATTR_FIELD_ACCESS_MASK) == MONO_FIELD_ATTR_PUBLIC;
}

int Field::ValueOffset() const {
  // Mono counts field offsets from the start of the object, header included, even for value types.
  // With a 16-byte header on 64-bit, the second int of a struct is at 20, which gives 20 - 16 = 4.
  return static_cast<int>(mono_field_get_offset(raw_)) - static_cast<int>(sizeof(MonoObject));
}

ObjectRef Field::Get(ObjectRef self) const {
  const Domain& domain = owner_->Owner();
  DomainScope scope(domain);
  if (!IsStatic()) RequireInstance(self, *owner_, name_);
  // A static field is read with a null instance, so whatever was passed as self has no effect.
  return ObjectRef(mono_field_get_value_object(domain.Raw(), raw_, IsStatic() ? nullptr : self.Raw()));
}

void Field::Set(ObjectRef self, const Arg& value) const { Store(self, value, true); }

void Field::SetOnInstanceOfOwner(ObjectRef self, const Arg& value) const { Store(self, value, false); }

void Field::Store(ObjectRef self, const Arg& value, bool checkClass) const {
  const Domain& domain = owner_->Owner();
  // A const exists only in metadata and has no storage to write to, so it is refused before
  // anything else is checked.
  if (IsLiteral())
    throw Error("System.FieldAccessException", "The constant " + owner_->FullName() + "." + name_ + " cannot be set.");
  DomainScope scope(domain);
  if (!IsStatic()) RequireInstance(self, *owner_, name_, checkClass);
  // Declared at function level so that it lives until the store below is done, should packed.value
  // refer to it.
  detail::ArgSlot slot;
  detail::SlotName what{"field", &owner_->FullName(), &name_};
  // Packing comes before either store, so a value that is rejected here leaves the field
  // unchanged.
  detail::PackedArg packed = detail::PackArg(domain.Raw(), mono_field_get_type(raw_), value, slot, what);
  // Static fields have separate storage in each domain, so the store goes through the class's
  // vtable for this domain.
  if (IsStatic())
    mono_field_static_set_value(mono_class_vtable(domain.Raw(), owner_->Raw()), raw_, packed.value);
  else
    mono_field_set_value(self.Raw(), raw_, packed.value);
}

Property::Property(const Class& owner, MonoProperty* raw) : owner_(&owner), name_(mono_property_get_name(raw)) {
  // A missing accessor leaves its pointer null, as with the setter of a read-only property; Get
  // and Set test for that before invoking.
  if (MonoMethod* get = mono_property_get_get_method(raw)) getter_ = &owner.Owner().Wrap(get);
  if (MonoMethod* set = mono_property_get_set_method(raw)) setter_ = &owner.Owner().Wrap(set);
}

ObjectRef Property::Get(ObjectRef self) const {
  if (!getter_)
    throw Error("System.ArgumentException", "The property " + owner_->FullName() + "." + name_ + " has no getter.");
  return getter_->Invoke(self, {});
}

void Property::Set(ObjectRef self, const Arg& value) const {
  if (!setter_)
    throw Error("System.ArgumentException", "The property " + owner_->FullName() + "." + name_ + " has no setter.");
  // The new value is the setter's single argument, so it gets the same conversion as in any other
  // method call.
  const Arg args[] = {value};
  setter_->Invoke(self, std::span<const Arg>(args));
}

}  // namespace Runtime
