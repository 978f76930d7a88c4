#pragma once
// The managed face of engine objects, for values class binding writes into managed members
// (managed/glue/engine_object_faces.h).
//
// @warning Main thread only; keep results on the stack.

#include "runtime/object_ref.h"

namespace Engine {
class Object;
}
namespace Runtime {
class Domain;
}

namespace Kavra::Core::ClassBindEngineObjects {

// Null for null and for destroyed objects.
Runtime::ObjectRef Wrap(const Runtime::Domain& domain, Engine::Object* object);
// Gives the tools (Tools::SetEngineObjectWrapper) this face in the game's domain. Idempotent.
void Install();

}  // namespace Kavra::Core::ClassBindEngineObjects
