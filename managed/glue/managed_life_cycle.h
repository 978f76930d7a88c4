#pragma once
// Managed objects, methods and delegates as the life-cycle dispatcher's keys, work and tests.
//
//   ManagedKey               a managed object as an ObjectKey (the runtime's handle identity, never its address)
//   ManagedHandle            the handle such a key holds its object by
//   ManagedMethodAction      "invoke the method": a parameterless method of the object's class, by its thunk
//   ManagedAction            a System.Action, by the thunk of its Invoke
//   ManagedCondition         a System.Func<bool>, likewise
//   SetSceneObjectResolver   how a managed object's scene object is found (two-argument entries)
//   UseManagedCallbackScope  keeps the domain entered for each dispatcher callback rather than for each call
//   PurgeLifeCycleWork       drops the once-tasks of a domain about to unload
//
// Every call reads its object through a strong GC handle and does nothing else per call: no lookup by name,
// no boxing, no allocation. Once the domain has unloaded, the handle reads null and the call throws a quiet
// StaleEntry, so the dispatcher drops the entry without calling into unloaded code.

#include <cstddef>
#include <functional>
#include <string_view>

#include "core/life_cycle_call.h"
#include "core/object_key.h"
#include "runtime/object_ref.h"

namespace Engine {
class SceneObject;
}
namespace Runtime {
class Domain;
class GcHandle;
}  // namespace Runtime

namespace Kavra::Facade {

// None for a null object.
Core::ObjectKey ManagedKey(Runtime::ObjectRef object);
// The strong handle a managed key holds its object by, for as long as the key (or a copy) lives; null for
// any other key.
const Runtime::GcHandle* ManagedHandle(const Core::ObjectKey& key);
// `instance` must be a managed key. A null name, or a class without such a parameterless method, gives none
// (an entry that runs nothing). Static methods are called without the object; a method that returns a value
// is called reflectively and its value dropped.
Core::LifeCycleAction ManagedMethodAction(const Core::ObjectKey& instance, std::string_view methodName);
// None for null. Throws Engine::Exception (System.ArgumentException) for an object that is not a
// parameterless delegate of that result.
Core::LifeCycleAction ManagedAction(Runtime::ObjectRef action);
Core::LifeCycleCondition ManagedCondition(Runtime::ObjectRef condition);

// Finds the scene object of a managed object (a managed component's, say); null when it has none. The
// answer is kept per object once found (a component never changes its scene object). RegisterFrameworkIcalls
// installs the engine wrappers' one (an Engine.SceneObject gives itself, an Engine.Component its owner); the
// bridge may install its own.
using SceneObjectResolver = std::function<Engine::SceneObject*(Runtime::ObjectRef)>;
void SetSceneObjectResolver(SceneObjectResolver resolver);

// Installs, once, the dispatcher's callback scope, and makes `domain` (that of the latest managed
// registration) the one it enters. Null does nothing.
void UseManagedCallbackScope(const Runtime::Domain* domain);
// The domain of a managed key, or of a managed call (its tag); null for native ones.
const Runtime::Domain* DomainOf(const Core::ObjectKey& key);
template <typename R>
const Runtime::Domain* DomainOf(const Core::LifeCycleCall<R>& call) {
  return static_cast<const Runtime::Domain*>(call.Tag());
}

// Removes the dispatcher's once-tasks whose object, work or test belongs to `domain`; returns how many. Hot
// reload calls it before the domain unloads (the other lists are emptied by the dispatcher's Reset).
// @warning Main thread.
std::size_t PurgeLifeCycleWork(const Runtime::Domain& domain);

}  // namespace Kavra::Facade
