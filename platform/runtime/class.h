#pragma once
// A managed class of one domain: names, hierarchy, members by name, enums, instantiation.
//
// Member lookups walk the base classes and are memoised per class, misses included, so hot paths hold the
// returned pointers and never look up by name again. Pointers stay valid until the domain unloads.

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/arg.h"
#include "runtime/mono_fwd.h"
#include "runtime/object_ref.h"

namespace Runtime {

class Domain;
class Field;
class Method;
class Property;

// One named constant of an enum. Signed underlying types are sign-extended, unsigned ones zero-extended
// (an unsigned 32-bit 4294967295 reads 4294967295, not -1).
struct EnumEntry {
  std::string name;
  int64_t value;
};

class Class {
 public:
  Class(const Domain& owner, MonoClass* raw);
  Class(const Class&) = delete;
  Class& operator=(const Class&) = delete;

  const Domain& Owner() const { return *owner_; }
  MonoClass* Raw() const { return raw_; }
  MonoImage* Image() const;

  const std::string& Namespace() const { return namespace_; }
  const std::string& Name() const { return name_; }
  // "Ns.Outer+Inner", as reflection prints it.
  const std::string& FullName() const { return fullName_; }
  // "Ns.Outer/Inner", as internal-call names spell it.
  std::string MetadataName() const;

  Class* Parent() const;
  Class* DeclaringClass() const;
  std::vector<Class*> NestedClasses() const;
  bool IsValueType() const;
  bool IsEnum() const;
  bool IsInterface() const;
  bool IsAbstract() const;
  bool IsDelegate() const;
  // Bytes of a value type's data (its fields without an object header); 0 for reference types.
  int ValueSize() const;
  // Whether a value of `other` can be stored in a variable of this class (this is a base or an interface of
  // it, or the same class).
  bool IsAssignableFrom(const Class& other) const;
  bool IsSubclassOf(const Class& base) const { return &base != this && base.IsAssignableFrom(*this); }

  // A method by name and parameter count (-1: any count), searching this class first and then its bases.
  Method* FindMethod(std::string_view name, int paramCount) const;
  // Only the methods this class declares, constructors included.
  Method* FindOwnMethod(std::string_view name, int paramCount) const;
  std::vector<Method*> Methods() const;
  // Fields and properties by name, searching the bases too.
  Field* FindField(std::string_view name) const;
  Property* FindProperty(std::string_view name) const;
  std::vector<Field*> Fields() const;  // declared by this class, in definition order

  // Enum constants in definition order; empty for a non-enum.
  std::vector<EnumEntry> EnumEntries() const;
  // "System.Int32" and so on; empty for a non-enum.
  std::string EnumUnderlyingType() const;
  // The boxed enum constant of that number, its low bytes taken as the underlying type's (as Enum.ToObject
  // does). Throws Engine::Exception (System.ArgumentException) for a non-enum.
  ObjectRef BoxEnum(int64_t value) const;

  // A new instance with every field zero and no constructor run (a boxed default for value types).
  // Throws Engine::Exception (System.MissingMethodException) for abstract classes and interfaces.
  ObjectRef New() const;
  // A new instance made by the constructor taking `args` (none: the parameterless one). Throws
  // Engine::Exception (System.MissingMethodException) when no constructor takes that many arguments, and a
  // ManagedException when the constructor throws.
  ObjectRef Instantiate(std::span<const Arg> args = {}) const;
  ObjectRef Instantiate(std::initializer_list<Arg> args) const {
    return Instantiate(std::span<const Arg>(args.begin(), args.size()));
  }

 private:
  const Domain* owner_;
  MonoClass* raw_;
  std::string namespace_;
  std::string name_;
  std::string fullName_;

  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, Method*> methods_;  // "name/count", misses included
  mutable std::unordered_map<std::string, Field*> fields_;
  mutable std::unordered_map<std::string, Property*> properties_;
};

}  // namespace Runtime
