// Kavra.Interface.DomainRegistry: the shape of a delegate type's Invoke for the registration steps, read from
// the runtime's metadata. Through reflection (GetMethod, GetParameters, the invariant culture's number
// format) it was a good part of every new domain's first registration step.

#include <cstdint>

#include "managed/glue/framework_icalls.h"
#include "runtime/icall.h"
#include "runtime/managed_values.h"

namespace Kavra::Facade {

namespace {

// -2: reflection must answer; -1: no delegate type; else twice the parameter count, plus one when Invoke
// returns a value.
int32_t InvokeShape(Runtime::ObjectRef type) {
  const Runtime::DelegateShape shape = Runtime::DelegateShapeOf(type);
  switch (shape.kind) {
    case Runtime::DelegateShape::Kind::Unknown: return -2;
    case Runtime::DelegateShape::Kind::NotDelegate: return -1;
    case Runtime::DelegateShape::Kind::Delegate: break;
  }
  return shape.parameters * 2 + (shape.returnsValue ? 1 : 0);
}

}  // namespace

void RegisterDomainRegistryIcalls(Runtime::IcallRegistry& registry) {
  registry.Add("Kavra.Interface.DomainRegistry", {Runtime::Icall<&InvokeShape>("InvokeShape")});
}

}  // namespace Kavra::Facade
