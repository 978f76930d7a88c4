#pragma once
// Clones of scene objects whose managed components come out as independent, woken copies.
//
// The engine clones the hierarchy (its adaptor components copied without their objects), then the clone is
// repaired (DoInstantiate): without any adaptor, its ClassBind components are bound now; else every object
// carrying both a ClassBind and an adaptor loses that ClassBind at once (its classes arrive with the copies),
// and each copied adaptor, paired with its source in hierarchy order, gets a member-wise copy of the
// source's managed object (a warning is logged per copy), is reset (every adaptor kind, so each copy wakes
// once; a "Kavra.Core.KBehaviour" copy gets "ResetKBehaviour" and then its own scene object), bound and woken.
//
// Asked of a managed component, the whole scene object is cloned and the copy of that component returned;
// of a scene object, the clone; of a native component, the engine's copy of it, unrepaired (also when a
// native generic type argument is given and the source is no scene object). A shape the host does not clone
// fails with System.NotSupportedException "Kavra不支持这种Instantiate"; cloning none fails as the engine does.
//
// @warning Main thread only.

#include <cstdint>

#include "runtime/object_ref.h"

namespace Engine {
class SceneObject;
}
namespace Runtime {
class Class;
class Domain;
class IcallRegistry;
}  // namespace Runtime

namespace Kavra::Core::CloneRedirections {

// How the facade numbers the forms of a clone call (Engine.Internal.Redirected's Clone… constants).
struct CloneShape {
  enum Number : int32_t { Unsupported = 0, Source = 1, Parent = 2, ParentFlag = 3, Placed = 4, PlacedParent = 5 };
};

// Repairs `res`, the clone of `ins`. Gives res's managed face when `type` is none, else the first copied
// instance of exactly that class (none when there is none); res's face when res has no adaptor at all.
Runtime::ObjectRef DoInstantiate(const Engine::SceneObject& ins, Engine::SceneObject& res, Runtime::Domain& domain,
                                 const Runtime::Class* type);

// Its entries of the engine facade's redirected calls (MethodRedirection::FaceClass).
void RegisterIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Core::CloneRedirections
