#pragma once
// Fields and properties by name, read and written through the same checks as method arguments.

#include <string>

#include "runtime/arg.h"
#include "runtime/mono_fwd.h"
#include "runtime/object_ref.h"

namespace Runtime {

class Class;
class Method;

class Field {
 public:
  Field(const Class& owner, MonoClassField* raw);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  const Class& Owner() const { return *owner_; }
  MonoClassField* Raw() const { return raw_; }
  const std::string& Name() const { return name_; }
  const std::string& TypeName() const { return typeName_; }
  bool IsStatic() const;
  bool IsLiteral() const;  // a const
  bool IsPublic() const;
  // Where the field lies inside the value of a value type (or after the object header of a class).
  int ValueOffset() const;

  // The value, boxed for value types; `self` is ignored for static fields.
  ObjectRef Get(ObjectRef self) const;
  template <MirroredValue T>
  T GetValue(ObjectRef self) const {
    return Get(self).Unbox<T>();
  }
  // Stores `value` after checking it against the field's type (the runtime itself would store anything).
  void Set(ObjectRef self, const Arg& value) const;
  // Set for a `self` the caller already knows to be an instance of the field's class (a field found on the
  // object's own class): every check but that one.
  void SetOnInstanceOfOwner(ObjectRef self, const Arg& value) const;

 private:
  void Store(ObjectRef self, const Arg& value, bool checkClass) const;

  const Class* owner_;
  MonoClassField* raw_;
  std::string name_;
  std::string typeName_;
};

class Property {
 public:
  Property(const Class& owner, MonoProperty* raw);
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  const Class& Owner() const { return *owner_; }
  const std::string& Name() const { return name_; }
  Method* Getter() const { return getter_; }
  Method* Setter() const { return setter_; }

  // Throw Engine::Exception (System.ArgumentException) when the property has no such accessor; a managed
  // failure of the accessor throws ManagedException.
  ObjectRef Get(ObjectRef self) const;
  void Set(ObjectRef self, const Arg& value) const;

 private:
  const Class* owner_;
  std::string name_;
  Method* getter_ = nullptr;
  Method* setter_ = nullptr;
};

}  // namespace Runtime
