#pragma once
// How class binding finds the members it writes: a field of the class or its bases first, else a property,
// and the class of the member's type.

#include <string>
#include <string_view>

namespace Runtime {
class Class;
class Domain;
class Field;
class Property;
}  // namespace Runtime

namespace Kavra::Core::ClassBindMembers {

struct Member {
  const Runtime::Field* field = nullptr;
  const Runtime::Property* property = nullptr;  // only when no field has the name
  std::string typeName;                         // full name of the member's type
  explicit operator bool() const { return field != nullptr || property != nullptr; }
};

// Public and non-public, instance and static, declared by the class or inherited; empty when none.
Member Find(const Runtime::Class& type, std::string_view name);
// A class by full name in the domain's assemblies, then the core library; null when none.
Runtime::Class* ClassNamed(const Runtime::Domain& domain, std::string_view fullName);
// The class of the member's type; null when there is no such member or its type has no class by that name
// (arrays and generic instances).
Runtime::Class* MemberType(const Runtime::Class& type, std::string_view name);

}  // namespace Kavra::Core::ClassBindMembers
