#pragma once
// What the hot events ask the runtime by reflection, through the framework facade's HotEventSupport: the
// methods a class declares (with parameter names, which the native side cannot read), the parameters of a
// class's one public method of a name, argument arrays that native code keeps between calls, and calls
// with such an array.
//
// Types are named by full name and looked up in every assembly of the domain. Failures of the runtime reach
// the caller as Engine::Exception (ManagedException for managed ones).
//
// @warning Main thread only; results that are Runtime::ObjectRef must stay on the caller's stack.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/gc_handle.h"
#include "runtime/object_ref.h"

namespace Runtime {
class Domain;
}

namespace Kavra::Zell::Runtime::Core::HotEventSupport {

struct ParameterInfo {
  std::string type;  // full name, "System.Int32"
  std::string name;
};

struct MethodInfo {
  std::string name;
  bool generic = false;
  std::vector<ParameterInfo> parameters;
};

// The methods declared by the type itself (instance and static, any access), in reflection order; none
// when no assembly of the domain defines the type.
std::optional<std::vector<MethodInfo>> DeclaredMethods(const ::Runtime::Domain& domain, std::string_view typeName);
// The parameters of the type's one public method of that name (inherited ones included); none when there is
// none. Throws ManagedException (System.Reflection.AmbiguousMatchException) when several have the name.
std::optional<std::vector<ParameterInfo>> Parameters(const ::Runtime::Domain& domain, std::string_view typeName,
                                                     std::string_view methodName);
// Whether the type is an enumeration.
bool IsEnum(const ::Runtime::Domain& domain, std::string_view typeName);
// The full name of the value's own type, "null" for none.
std::string TypeOf(const ::Runtime::Domain& domain, ::Runtime::ObjectRef value);

// A new object[] of `count` nulls (the shared empty one for 0).
::Runtime::GcHandle NewArguments(const ::Runtime::Domain& domain, int count);
void SetArgument(const ::Runtime::Domain& domain, ::Runtime::ObjectRef arguments, int index,
                 ::Runtime::ObjectRef value);
// Calls the method of that name taking as many parameters as `arguments` holds on `instance`, as the
// tools' calls by name do: nothing happens (null) for an unknown type or method. Null for a value-type
// parameter passes its default.
::Runtime::ObjectRef Invoke(const ::Runtime::Domain& domain, std::string_view typeName, std::string_view methodName,
                            ::Runtime::ObjectRef instance, ::Runtime::ObjectRef arguments);

}  // namespace Kavra::Zell::Runtime::Core::HotEventSupport
