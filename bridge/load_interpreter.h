#pragma once
// LoadInterpreter: runs the registration steps on a new domain.
//
// Every class implementing Kavra.Interface.IRegisterHelper in the domain's assemblies (the facades first,
// then the game's own, each in declaration order) is created with its parameterless constructor and its
// Register runs at once with the domain's registry. Then the generated-bindings initialiser
// Kavra.Generated.Bindings.Initialize(registry) runs when a facade has it. What the steps registered is kept
// (domain_registration.h), also when one fails.
//
// A failing step is not caught: its error (ManagedException for managed failures) leaves InitializeInterpreter
// and the later steps do not run.

namespace Runtime {
class Domain;
}

namespace Kavra::Core {

class LoadInterpreter {
 public:
  LoadInterpreter() = delete;
  // Throws Engine::Exception (System.TypeLoadException) when the framework facade lacks the registration
  // types.
  static void InitializeInterpreter(Runtime::Domain& domain);
};

}  // namespace Kavra::Core
