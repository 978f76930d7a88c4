/*
 * Calls a managed helper class by name on behalf of the native hot-event code. Each exported
 * function goes through Call, which looks the helper up in the given domain and invokes it without
 * an instance. Lists come back as one string joined with U+001F; Fields splits it and the callers
 * rebuild records from the pieces. A null result stays distinct from an empty list all the way to
 * the caller. Nothing is cached here, so each request repeats the lookup.
 */
#include "game/ui/hot_event_support.h"

#include <charconv>

#include "engine/exception.h"
#include "runtime/arg.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"

namespace Kavra::Zell::Runtime::Core::HotEventSupport {

namespace {

using ::Runtime::Arg;
using ::Runtime::ObjectRef;

constexpr std::string_view kSupport = "Kavra.Zell.Runtime.Core.Internal.HotEventSupport";

// The number of arguments is part of the lookup, so an argument list changed in one of the callers
// below needs a managed helper with the same count, or the call ends in the TypeLoadException.
ObjectRef Call(const ::Runtime::Domain& domain, std::string_view method, std::initializer_list<Arg> args) {
  ::Runtime::Class* support = domain.FindClass(kSupport);
  ::Runtime::Method* helper = support ? support->FindMethod(method, static_cast<int>(args.size())) : nullptr;
  if (helper == nullptr)
    throw Engine::Exception("System.TypeLoadException",
                            "The framework facade has no " + std::string(kSupport) + "." + std::string(method) + ".");
  return helper->Invoke(ObjectRef(), args);
}

// The fields of a joined result; none for a null result.
std::optional<std::vector<std::string>> Fields(ObjectRef joined) {
  // Null becomes nullopt while an empty string becomes an empty list, so a list holding a single
  // empty field cannot be expressed.
  if (!joined) return std::nullopt;
  std::vector<std::string> fields;
  const std::string text = joined.Utf8();
  if (text.empty()) return fields;
  size_t start = 0;
  for (size_t end; (end = text.find('\x1f', start)) != std::string::npos; start = end + 1)
    fields.push_back(text.substr(start, end - start));
  // What follows the last separator is a field even when it is empty: "a", separator, nothing
  // gives "a" and "".
  fields.push_back(text.substr(start));
  return fields;
}

[[noreturn]] void Malformed() { throw Engine::Exception::InvalidOperation("The facade's method list is malformed."); }

}  // namespace

std::optional<std::vector<MethodInfo>> DeclaredMethods(const ::Runtime::Domain& domain, std::string_view typeName) {
  std::optional<std::vector<std::string>> fields = Fields(Call(domain, "DeclaredMethods", {Arg(typeName)}));
  if (!fields) return std::nullopt;
  std::vector<MethodInfo> methods;
  // A record is name, generic flag, parameter count, then a type and a name per parameter. The
  // fields Open, 0, 1, System.Int32, count make one method, and i moves by 3 and then by 2 to the
  // next record.
  for (size_t i = 0; i < fields->size();) {
    if (i + 3 > fields->size()) Malformed();
    MethodInfo method;
    method.name = (*fields)[i];
    method.generic = (*fields)[i + 1] == "1";
    size_t count = 0;
    const std::string& countText = (*fields)[i + 2];
    if (std::from_chars(countText.data(), countText.data() + countText.size(), count).ec != std::errc()) Malformed();
    i += 3;
    if (i + 2 * count > fields->size()) Malformed();
    for (size_t p = 0; p < count; ++p, i += 2) method.parameters.push_back({(*fields)[i], (*fields)[i + 1]});
    methods.push_back(std::move(method));
  }
  return methods;
}

std::optional<std::vector<ParameterInfo>> Parameters(const ::Runtime::Domain& domain, std::string_view typeName,
                                                     std::string_view methodName) {
  std::optional<std::vector<std::string>> fields = Fields(Call(domain, "Parameters", {Arg(typeName), Arg(methodName)}));
  if (!fields) return std::nullopt;
  // The list is flat type and name pairs, so an odd number of fields means that one half is
  // missing.
  if (fields->size() % 2 != 0) Malformed();
  std::vector<ParameterInfo> parameters;
  for (size_t i = 0; i < fields->size(); i += 2) parameters.push_back({(*fields)[i], (*fields)[i + 1]});
  return parameters;
}

bool IsEnum(const ::Runtime::Domain& domain, std::string_view typeName) {
  return Call(domain, "IsEnum", {Arg(typeName)}).Unbox<bool>();
}

std::string TypeOf(const ::Runtime::Domain& domain, ObjectRef value) {
  return Call(domain, "TypeOf", {Arg(value)}).Utf8();
}

::Runtime::GcHandle NewArguments(const ::Runtime::Domain& domain, int count) {
  // The strong handle keeps the new array alive after the raw reference has left the stack.
  return ::Runtime::GcHandle::Strong(Call(domain, "NewArguments", {Arg(count)}));
}

void SetArgument(const ::Runtime::Domain& domain, ObjectRef arguments, int index, ObjectRef value) {
  Call(domain, "SetArgument", {Arg(arguments), Arg(index), Arg(value)});
}

ObjectRef Invoke(const ::Runtime::Domain& domain, std::string_view typeName, std::string_view methodName,
                 ObjectRef instance, ObjectRef arguments) {
  return Call(domain, "Invoke", {Arg(typeName), Arg(methodName), Arg(instance), Arg(arguments)});
}

}  // namespace Kavra::Zell::Runtime::Core::HotEventSupport
