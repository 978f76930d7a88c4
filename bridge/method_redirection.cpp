/*
 * Decides, for a given domain, whether the native handlers stand in for an engine call, and builds
 * the stack text appended to game code's log messages. A log call enters through the hook set by
 * Install, is checked against the domain's registration record, and then gets its text from
 * StackSuffix. The native and the managed stack reader are given the same list of assemblies to
 * skip. Nothing is cached here, so each call looks at the current registration.
 */
#include "bridge/method_redirection.h"

#include <string>
#include <vector>

#include "bridge/clone_redirections.h"
#include "bridge/component_redirections.h"
#include "bridge/invoke_redirections.h"
#include "bridge/message_redirections.h"
#include "core/log.h"
#include "engine/exception.h"
#include "engine/object.h"
#include "engine/object_id.h"
#include "runtime/assembly.h"
#include "runtime/caller_stack.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/host_cache.h"
#include "runtime/log_redirect.h"
#include "runtime/managed_values.h"
#include "runtime/method.h"

namespace Kavra::Core::MethodRedirection {

namespace {

std::optional<std::string> LogSuffix(std::string_view method) {
  Runtime::Domain* domain = Runtime::CurrentDomain();
  const DomainRegistration* registration = domain != nullptr ? Registrations::Of(*domain) : nullptr;
  if (registration == nullptr || !registration->Redirects(Redirect::HotLog) || !registration->RedirectionOf(method))
    return std::nullopt;
  // The domain cannot be null here, because the registration is null whenever the domain is.
  return StackSuffix(*domain);
}

}  // namespace

void Install() { Runtime::SetManagedLogRedirect(&LogSuffix); }

void RegisterIcalls(Runtime::IcallRegistry& registry) {
  ComponentRedirections::RegisterIcalls(registry);
  MessageRedirections::RegisterIcalls(registry);
  InvokeRedirections::RegisterIcalls(registry);
  CloneRedirections::RegisterIcalls(registry);
}

// Unlike LogSuffix, which gives none without a domain, this throws, so callers can use the
// reference unchecked.
Runtime::Domain& CallingDomain() {
  Runtime::Domain* domain = Runtime::CurrentDomain();
  if (domain == nullptr) throw Engine::Exception::InvalidOperation("No game domain is calling.");
  return *domain;
}

bool Redirects(const Runtime::Domain& domain, Redirect handler) {
  const DomainRegistration* registration = Registrations::Of(domain);
  return registration != nullptr && registration->Redirects(handler);
}

Engine::Object* Resolve(uint64_t id) { return Engine::Object::Find(Engine::ObjectId::FromPacked(id)); }

// The script base class itself does not count, only classes assignable to it; without a cached
// base the answer is false.
bool IsHosted(const Runtime::Class& type) {
  const Runtime::Class* script = type.Owner().Cache().scriptComponent;
  return script != nullptr && &type != script && script->IsAssignableFrom(type);
}

namespace {

// The assemblies a caller stack leaves out: the core library and the facades.
std::vector<std::string> SkippedAssemblies(const Runtime::Domain& domain) {
  std::vector<std::string> skipped{"mscorlib"};
  for (const Runtime::Assembly* assembly : domain.Assemblies())
    if (assembly->IsFacade()) skipped.push_back(assembly->Name());
  return skipped;
}

}  // namespace

std::string ManagedCallerStack(const Runtime::Domain& domain) {
  std::string skipped;
  // Joined with "|" and no leading separator: facades A and B give "mscorlib|A|B".
  for (const std::string& name : SkippedAssemblies(domain)) skipped += (skipped.empty() ? "" : "|") + name;
  if (Runtime::Class* support = domain.Cache().hostSupport)
    if (Runtime::Method* trace = support->FindMethod("CallerStackTrace", 1))
      return trace->Invoke(nullptr, {domain.NewString(skipped)}).Utf8();
  // Reached when the support class or its one-parameter method is absent; the suffix then ends
  // after the trace header.
  return "";
}

std::optional<std::string> NativeCallerStack(const Runtime::Domain& domain) {
  return Runtime::CallerStackText(SkippedAssemblies(domain));
}

// The stack is read natively where that gives the managed trace's text; the managed trace, first used, is
// about a hundred and fifty methods to compile in the domain.
std::string StackSuffix(const Runtime::Domain& domain) {
  // Only none leads to the managed trace; an empty native text is used as it is.
  std::optional<std::string> stack = NativeCallerStack(domain);
  return "\n\n" + Logger::TraceHeader() + (stack ? *stack : ManagedCallerStack(domain));
}

}  // namespace Kavra::Core::MethodRedirection
