#pragma once
// Adding, getting and finding components of the game's own classes as if they were native.
//
//   add        a game class: its instance is made without constructor and hosted by the adaptor of its
//              native base (HotComponentAdapter for plain script components; a base without a registered
//              adaptor logs "<class>, need to generate adapter" and adds nothing), then constructed, then
//              woken at once. The adaptor stays enabled. An adaptor that cannot host an object is refused
//              before it is added.
//   get, get-all     the first / every instance of the class or a derived one on the receiver's scene object;
//                    native classes as the engine finds them. None / an empty array when absent.
//   get by name      the engine's component of that registered name, else the first instance of a game class
//                    whose full name is the name or ends with "." or "+" and the name
//   find, find-all   over the loaded scenes' active adaptors (find-all gives every hosting component's face,
//                    which in this host is the instance itself)
//
// A none receiver fails as the engine would (System.NullReferenceException).

#include "runtime/object_ref.h"

namespace Engine {
class SceneObject;
}
namespace Runtime {
class Class;
class Domain;
class IcallRegistry;
}  // namespace Runtime

namespace Kavra::Core::ComponentRedirections {

// The added component's managed face: the instance for a game class; none when no adaptor can host it.
Runtime::ObjectRef DoAddComponent(const Runtime::Class& type, Engine::SceneObject& sceneObject,
                                  Runtime::Domain& domain);

// Its entries of the engine facade's redirected calls (MethodRedirection::FaceClass).
void RegisterIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Core::ComponentRedirections
