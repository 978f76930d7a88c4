#pragma once
// The tools' per-domain lookups and the managed helpers they call. Private to core/tools_*.cpp.

#include <span>
#include <string>
#include <string_view>

#include "runtime/arg.h"
#include "runtime/object_ref.h"

namespace Engine {
class Object;
}
namespace Runtime {
class Class;
class Domain;
class Method;
}  // namespace Runtime

namespace Kavra::Core::ToolsLookup {

// The running game's domain, from the installed source; null when none.
Runtime::Domain* GameDomain();
// A class by full name in the domain (its assemblies, then the core library); null when none. Cached per
// domain, misses included.
Runtime::Class* FindType(const Runtime::Domain& domain, std::string_view fullName);
// A method by name and parameter count on the class or its bases; cached per domain, misses included.
Runtime::Method* FindMethod(const Runtime::Class& type, std::string_view name, int paramCount);
// Calls a helper of the framework facade's ToolsSupport in the domain; throws Engine::Exception
// (System.TypeLoadException) when the facade lacks it.
Runtime::ObjectRef CallSupport(const Runtime::Domain& domain, std::string_view method,
                               std::span<const Runtime::Arg> args);
// "Ns.Type, Assembly" for classes of the domain's assemblies, the full name for core-library classes.
std::string QualifiedName(const Runtime::Class& type);
// The class named by an assembly-qualified name ("Ns.Type, Assembly, Version=…").
Runtime::Class* FromQualifiedName(const Runtime::Domain& domain, std::string_view qualifiedName);
void Forget(const Runtime::Domain& domain);
// The managed face of an engine object through the installed wrapper; null when none is installed.
Runtime::ObjectRef WrapEngineObject(Engine::Object* object);

}  // namespace Kavra::Core::ToolsLookup
