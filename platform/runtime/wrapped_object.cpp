/*
 * Ties managed wrappers to engine objects through a packed id held in a field of the wrapper.
 * WrapperDomain vets the object and finds that field, BindWrapper writes it, and EngineObjectOf
 * reads it and looks the id up, so the wrapper holds no native pointer that could dangle.
 */
#include "runtime/wrapped_object.h"

#include <cstdint>

#include "engine/component.h"
#include "engine/exception.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/mono_api.h"

namespace Runtime {

namespace {
// The domain of a managed Engine.Object, with its id field; null when the object is none.
Domain* WrapperDomain(ObjectRef object, const Field*& idField) {
  if (!object) return nullptr;
  Domain* domain = Domain::FromRaw(mono_object_get_domain(object.Raw()));
  if (domain == nullptr) return nullptr;
  const HostCache& cache = domain->Cache();
  // The type test and the callers need both the class and the field; idField is set only when
  // every check has passed.
  if (!cache.valid || cache.engineObject == nullptr || cache.objectId == nullptr) return nullptr;
  if (!cache.engineObject->IsAssignableFrom(domain->Wrap(object.RawClass()))) return nullptr;
  idField = cache.objectId;
  return domain;
}
}  // namespace

Engine::Object* EngineObjectOf(ObjectRef object) {
  const Field* idField = nullptr;
  if (WrapperDomain(object, idField) == nullptr) return nullptr;
  uint64_t packed = 0;
  mono_field_get_value(object.Raw(), idField->Raw(), &packed);
  return Engine::Object::Find(Engine::ObjectId::FromPacked(packed));
}

Engine::SceneObject* SceneObjectOf(ObjectRef object) {
  Engine::Object* engineObject = EngineObjectOf(object);
  // A dynamic_cast of null gives null, so an unbound wrapper falls through to the last return.
  if (auto* sceneObject = dynamic_cast<Engine::SceneObject*>(engineObject)) return sceneObject;
  if (auto* component = dynamic_cast<Engine::Component*>(engineObject)) return &component->Owner();
  return nullptr;
}

void BindWrapper(ObjectRef wrapper, const Engine::Object& object) {
  const Field* idField = nullptr;
  Domain* domain = WrapperDomain(wrapper, idField);
  if (domain == nullptr) throw Engine::Exception::Argument("Only an Engine.Object can wrap an engine object.");
  // Add returns the wrapper that stays, so binding the same one again passes. The id is written
  // only afterwards, which leaves a rejected wrapper's field untouched.
  if (domain->Wrappers().Add(object.Id(), wrapper) != wrapper)
    throw Engine::Exception::InvalidOperation("'" + object.ToString() + "' already has a managed wrapper.");
  uint64_t packed = object.Id().Packed();
  mono_field_set_value(wrapper.Raw(), idField->Raw(), &packed);
}

}  // namespace Runtime
