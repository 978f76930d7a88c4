#pragma once
// Messages by method name that reach the game's own components first.
//
// A send on a scene object, or on a component (then its scene object), logs the engine warning
// "<operation>方法被重定向了，会尝试调用热更+本地脚本的'<method>'方法，如果本地没对应，会报错，可忽略" and delivers:
//   SendMessage       the managed instances on the object, then the engine's own delivery
//   SendMessageUp     the object's instances, the engine's own, then each ancestor's instances up to the root
//   SendMessageDown   the object's instances, the engine's own, then every descendant's instances (inactive
//                     ones included, depth first, each once)
// On one object: only when the object itself is active (its own flag); per hosted instance in component
// order, with a value its one-parameter method of that name, then its parameterless one. A failure on an
// ancestor or descendant is logged with the engine's error log and the walk goes on; one on the target
// reaches the caller. A receiver that is gone sends and logs nothing.

#include <string_view>

#include "runtime/object_ref.h"

namespace Engine {
class SceneObject;
}
namespace Runtime {
class Domain;
class IcallRegistry;
}  // namespace Runtime

namespace Kavra::Core::MessageRedirections {

// `value` none: no value was given (one-parameter methods are not called).
void DoSendMessageOnHotCode(const Runtime::Domain& domain, const Engine::SceneObject& sceneObject,
                            std::string_view methodName, Runtime::ObjectRef value);

// Its entries of the engine facade's redirected calls (MethodRedirection::FaceClass).
void RegisterIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Core::MessageRedirections
