/*
 * Resolves the facade's registration types, drives the steps against one shared registry object
 * and turns what they left in it into a native table. A facade that lacks a type or member fails
 * before a step runs. The registry and the growing list of step names are the shared state, and
 * both reach Keep on the normal and on the failing path. Redirections are installed first; the
 * optional bindings initialiser gets the same registry after the table is stored.
 */
#include "bridge/load_interpreter.h"

#include "bridge/domain_registration.h"
#include "bridge/method_redirection.h"
#include "engine/exception.h"
#include "runtime/assembly.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/gc_handle.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace Kavra::Core {

namespace {

constexpr std::string_view HelperInterface = "Kavra.Interface.IRegisterHelper";
constexpr std::string_view RegistryClass = "Kavra.Interface.DomainRegistry";
constexpr std::string_view BindingsClass = "Kavra.Generated.Bindings";

Runtime::Class& Require(const Runtime::Domain& domain, std::string_view name) {
  Runtime::Class* klass = domain.FindClass(name);
  if (klass == nullptr)
    throw Engine::Exception("System.TypeLoadException", "The framework facade lacks " + std::string(name) + ".");
  return *klass;
}

// Keeps what the steps registered so far, whether or not they all ran.
void Keep(Runtime::Domain& domain, const Runtime::GcHandle& registry, const Runtime::Method& describe,
          std::vector<std::string> steps) {
  DomainRegistration table = DomainRegistration::Parse(domain, describe.Invoke(registry.Target()).Utf8());
  table.steps = std::move(steps);
  Registrations::Store(domain, std::move(table));
}

}  // namespace

void LoadInterpreter::InitializeInterpreter(Runtime::Domain& domain) {
  MethodRedirection::Install();
  Runtime::Class& helper = Require(domain, HelperInterface);
  Runtime::Class& registryClass = Require(domain, RegistryClass);
  Runtime::Method* registerMethod = helper.FindMethod("Register", 1);
  Runtime::Method* describe = registryClass.FindMethod("Describe", 0);
  Runtime::Field* currentStep = registryClass.FindField("currentStep");
  if (registerMethod == nullptr || describe == nullptr || currentStep == nullptr)
    throw Engine::Exception("System.TypeLoadException", "The framework facade's registration types are incomplete.");

  // Held strongly because the steps run managed code that may trigger a collection, and the
  // registry must outlive them until Keep has read it.
  Runtime::GcHandle registry = Runtime::GcHandle::Strong(registryClass.Instantiate());
  std::vector<std::string> steps;
  try {
    for (const Runtime::Assembly* assembly : domain.Assemblies())
      for (Runtime::Class* type : assembly->Types()) {
        // An interface is assignable from itself, so the IsInterface test also keeps
        // HelperInterface out of the steps.
        if (type->IsInterface() || type->IsAbstract() || !helper.IsAssignableFrom(*type)) continue;
        // Recorded before the constructor runs, so after a failure the last name in the stored
        // list is the step that failed.
        steps.push_back(type->FullName());
        currentStep->Set(registry.Target(), type->FullName());
        Runtime::GcHandle step = Runtime::GcHandle::Strong(type->Instantiate());
        registerMethod->Invoke(step.Target(), {registry});
      }
  } catch (...) {
    // The Keep after the loop lies outside the try, so a failure in it does not lead here and
    // store twice.
    Keep(domain, registry, *describe, std::move(steps));
    throw;
  }
  Keep(domain, registry, *describe, std::move(steps));

  // The generated bindings are internal calls bound once per process; a facade may still bring an
  // initialiser of its own.
  Runtime::Class* bindings = domain.FindClass(BindingsClass);
  Runtime::Method* initialize = bindings ? bindings->FindOwnMethod("Initialize", 1) : nullptr;
  // An Initialize that is not public and static is passed over without an error; the empty
  // ObjectRef stands for the missing instance.
  if (initialize != nullptr && initialize->IsStatic() && initialize->IsPublic())
    initialize->Invoke(Runtime::ObjectRef(), {registry});
}

}  // namespace Kavra::Core
