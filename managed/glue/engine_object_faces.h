#pragma once
// The managed face of an engine object in a domain, for values handed to game code:
//
//   an adaptor component        the managed object it hosts
//   any other engine object     its wrapper in the domain, made when there is none yet: Engine.SceneObject,
//                               Engine.Transform, the facade class named like a component's registered type
//                               (Kavra.Core.ClassBind …), else Engine.Component; Engine.TextFile and
//                               Engine.ShaderRecord for those assets
//
// @warning Main thread only; keep results on the stack.

#include "runtime/object_ref.h"

namespace Engine {
class Object;
}
namespace Runtime {
class Domain;
}

namespace Kavra::Facade {

// Null for null and for destroyed objects.
Runtime::ObjectRef EngineObjectFace(const Runtime::Domain& domain, Engine::Object* object);

}  // namespace Kavra::Facade
