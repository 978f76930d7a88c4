/*
 * Resolves a member name to a field or property with its type's full name, and such a name to a
 * class. A field hides a property of the same name; with neither, the Member is empty and tests
 * false.
 */
#include "bridge/class_bind_members.h"

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Kavra::Core::ClassBindMembers {

Member Find(const Runtime::Class& type, std::string_view name) {
  Member member;
  if (const Runtime::Field* field = type.FindField(name)) {
    member.field = field;
    member.typeName = field->TypeName();
    return member;
  }
  if (const Runtime::Property* property = type.FindProperty(name)) {
    member.property = property;
    // A setter takes the assigned value as its last parameter, after an indexer's indices. A
    // property without a setter takes its type from the getter.
    if (const Runtime::Method* setter = property->Setter(); setter && !setter->ParamTypeNames().empty())
      member.typeName = setter->ParamTypeNames().back();
    else if (const Runtime::Method* getter = property->Getter())
      member.typeName = getter->ReturnTypeName();
  }
  return member;
}

Runtime::Class* ClassNamed(const Runtime::Domain& domain, std::string_view fullName) {
  if (Runtime::Class* found = domain.FindClass(fullName)) return found;
  return domain.CoreClass(fullName);
}

Runtime::Class* MemberType(const Runtime::Class& type, std::string_view name) {
  Member member = Find(type, name);
  return member ? ClassNamed(type.Owner(), member.typeName) : nullptr;
}

}  // namespace Kavra::Core::ClassBindMembers
