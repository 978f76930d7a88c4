// Tools: managed types, methods and enums by name.

#include <limits>
#include <set>

#include "core/tools.h"
#include "core/tools_lookup.h"
#include "engine/exception.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"

namespace Kavra::Core {

namespace {

constexpr std::string_view KBehaviourName = "Kavra.Core.KBehaviour";

// [min, max] of an enum's underlying type.
std::pair<int64_t, uint64_t> UnderlyingRange(const std::string& underlying) {
  auto range = [](auto t) {
    using T = decltype(t);
    return std::pair<int64_t, uint64_t>(static_cast<int64_t>(std::numeric_limits<T>::min()),
                                        static_cast<uint64_t>(std::numeric_limits<T>::max()));
  };
  if (underlying == "System.SByte") return range(int8_t{});
  if (underlying == "System.Byte") return range(uint8_t{});
  if (underlying == "System.Int16") return range(int16_t{});
  if (underlying == "System.UInt16") return range(uint16_t{});
  if (underlying == "System.UInt32") return range(uint32_t{});
  if (underlying == "System.Int64") return range(int64_t{});
  if (underlying == "System.UInt64") return range(uint64_t{});
  // System.Int32 ends here, and so does any name not listed above.
  return range(int32_t{});
}

}  // namespace

// Goes through Domain(), so outside a running game the returned class lives only until the next
// call that does the same, HasHotType and GetHotInstance included.
Runtime::Class* Tools::GetHotType(std::string_view typeName) {
  Runtime::Domain* domain = Domain();
  return domain ? ToolsLookup::FindType(*domain, typeName) : nullptr;
}

// Null when the type is unknown. An instance made in the editor domain goes away with that domain.
Runtime::ObjectRef Tools::GetHotInstance(std::string_view typeName) {
  Runtime::Class* type = GetHotType(typeName);
  return type ? type->Instantiate() : Runtime::ObjectRef();
}

bool Tools::HasHotType(std::string_view typeName) { return GetHotType(typeName) != nullptr; }

// The base class is looked up in the type's own domain, because a class of the same name from
// another domain would not be its base.
bool Tools::IsKBehaviourType(const Runtime::Class& type) {
  Runtime::Class* kbehaviour = ToolsLookup::FindType(type.Owner(), KBehaviourName);
  return kbehaviour != nullptr && kbehaviour->IsAssignableFrom(type);
}

// Unlike the overload above, an unknown name is an error here and not a plain false.
bool Tools::IsKBehaviourType(std::string_view typeName) {
  // Fetched once for both lookups: a second Domain() call could destroy the domain that owns the
  // class just found.
  Runtime::Domain* domain = Domain();
  Runtime::Class* type = domain ? ToolsLookup::FindType(*domain, typeName) : nullptr;
  if (type == nullptr)
    throw Engine::Exception("System.TypeLoadException", "No managed type " + std::string(typeName) + ".");
  Runtime::Class* kbehaviour = ToolsLookup::FindType(*domain, KBehaviourName);
  return kbehaviour != nullptr && kbehaviour->IsAssignableFrom(*type);
}

// Meant for static methods without parameters, as it passes neither an instance nor arguments.
Runtime::ObjectRef Tools::InvokeHotMethod(std::string_view type, std::string_view method) {
  return InvokeHotMethod(type, method, Runtime::ObjectRef(), {});
}

// Runs in the game's domain only. The overload is chosen by the number of arguments, not their
// types, and a missing domain, class or method gives null, which looks the same as a method that
// returned null.
Runtime::ObjectRef Tools::InvokeHotMethod(std::string_view type, std::string_view method, Runtime::ObjectRef instance,
                                          std::span<const Runtime::Arg> params) {
  Runtime::Domain* domain = ToolsLookup::GameDomain();
  Runtime::Class* klass = domain ? ToolsLookup::FindType(*domain, type) : nullptr;
  Runtime::Method* target = klass ? ToolsLookup::FindMethod(*klass, method, static_cast<int>(params.size())) : nullptr;
  if (target == nullptr) return Runtime::ObjectRef();
  // A static method gets no receiver even when the caller supplied one.
  return target->Invoke(target->IsStatic() ? Runtime::ObjectRef() : instance, params);
}

// An empty list means a method without parameters, while no value means no such public method.
std::optional<std::vector<std::string>> Tools::GetHotMethodParams(const Runtime::Class& type,
                                                                  std::string_view methodName) {
  // Public methods of the class and its bases; an override hides the base method it overrides.
  std::set<std::vector<std::string>> signatures;
  // The walk goes from the class up to its bases, so this ends up as the most derived match.
  // Run(int) in both a class and its base is one signature; Run(int) beside Run(string) makes two
  // and throws.
  const Runtime::Method* first = nullptr;
  for (const Runtime::Class* klass = &type; klass != nullptr; klass = klass->Parent())
    for (const Runtime::Method* method : klass->Methods())
      if (method->IsPublic() && method->Name() == methodName && signatures.insert(method->ParamTypeNames()).second)
        if (first == nullptr) first = method;
  if (signatures.size() > 1)
    throw Engine::Exception("System.Reflection.AmbiguousMatchException",
                            "Ambiguous match found for " + type.FullName() + "." + std::string(methodName) + ".");
  if (first == nullptr) return std::nullopt;
  return first->ParamTypeNames();
}

bool Tools::CanAssignTo(Runtime::ObjectRef instance, std::string_view typeFullName) {
  Runtime::Domain* domain = ToolsLookup::GameDomain();
  Runtime::Class* type = domain ? ToolsLookup::FindType(*domain, typeFullName) : nullptr;
  // A found type implies a domain, so the domain is dereferenced only after the type check.
  return instance && type != nullptr && type->IsAssignableFrom(domain->ClassOf(instance));
}

// No value means null or not an enum; an enum without entries gives an empty list.
std::optional<std::vector<std::string>> Tools::GetEnumAllNames(const Runtime::Class* type) {
  if (type == nullptr || !type->IsEnum()) return std::nullopt;
  std::vector<std::string> names;
  for (const Runtime::EnumEntry& entry : type->EnumEntries()) names.push_back(entry.name);
  return names;
}

Runtime::ObjectRef Tools::GetEnumObjectFromNumber(const Runtime::Class& type, int64_t value) {
  if (!type.IsEnum()) throw Engine::Exception::Argument(type.FullName() + " is not an enum type.");
  auto [min, max] = UnderlyingRange(type.EnumUnderlyingType());
  // Negative values are tested against the signed minimum only and positive ones as unsigned,
  // since a UInt64 maximum does not fit int64_t. For a Byte enum 300 exceeds 255 and -1 is below
  // 0, so both throw; for SByte -1 passes.
  if (value < min || (value > 0 && static_cast<uint64_t>(value) > max))
    throw Engine::Exception("System.OverflowException", "Arithmetic operation resulted in an overflow.");
  // Boxed natively; an enum of a generic class is found by its definition's name, as reflection always did.
  if (type.FullName().find('`') == std::string::npos) return type.BoxEnum(value);
  const std::string name = ToolsLookup::QualifiedName(type);  // an Arg refers to its text without copying it
  const Runtime::Arg args[] = {Runtime::Arg(name), Runtime::Arg(value)};
  return ToolsLookup::CallSupport(type.Owner(), "EnumFromNumber", args);
}

// Names must match exactly. A null or non-enum type gives 0, which can also be a real entry's
// value, whereas an unknown name throws.
int64_t Tools::GetEnumValueAsNumber(const Runtime::Class* type, std::string_view enumValName) {
  if (type == nullptr || !type->IsEnum()) return 0;
  for (const Runtime::EnumEntry& entry : type->EnumEntries())
    if (entry.name == enumValName) return entry.value;
  throw Engine::Exception::Argument("Requested value '" + std::string(enumValName) + "' was not found in " +
                                    type->FullName() + ".");
}

}  // namespace Kavra::Core
