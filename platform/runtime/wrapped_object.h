#pragma once
// The engine object behind a managed wrapper (an Engine.Object of the engine facade).

#include "runtime/object_ref.h"

namespace Engine {
class Object;
class SceneObject;
}  // namespace Engine

namespace Runtime {

// Null for null, for an object that is no wrapper, for one not bound to an engine object and for a wrapper
// whose engine object is gone.
// @warning Call on an attached thread inside the object's domain (the main thread, since engine objects
//          are main-thread only).
Engine::Object* EngineObjectOf(ObjectRef object);
// The scene object itself for an Engine.SceneObject wrapper, the owner for an Engine.Component one; else null.
Engine::SceneObject* SceneObjectOf(ObjectRef object);

// Makes a managed object made elsewhere (a script component hosted by a native adaptor) the wrapper of
// `object` in its domain, so that its engine members and null tests work. Throws Engine::Exception
// (System.ArgumentException) for null or an object that is no Engine.Object, and
// (System.InvalidOperationException) when `object` already has another live wrapper there.
void BindWrapper(ObjectRef wrapper, const Engine::Object& object);

}  // namespace Runtime
