#include "managed/glue/engine_object_faces.h"

#include <string>

#include "core/hot_adaptor.h"
#include "engine/bundle_asset.h"
#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Facade {

namespace {

// The facade class of a component: by its registered type name, as a full name or in the engine's or the
// framework's namespace; a transform of another kind (an interface rect) as a transform; the plain component
// face when none fits.
Runtime::Class* ComponentFace(const Runtime::Domain& domain, const Engine::Component& component) {
  const Runtime::HostCache& cache = domain.Cache();
  const std::string name(component.TypeName());
  for (const std::string& candidate : {name, "Engine." + name, "Kavra.Core." + name}) {
    Runtime::Class* face = domain.FindClass(candidate);
    if (face != nullptr && cache.component != nullptr && cache.component->IsAssignableFrom(*face) &&
        !face->IsAbstract() && (cache.scriptComponent == nullptr || !cache.scriptComponent->IsAssignableFrom(*face)))
      return face;
  }
  if (dynamic_cast<const Engine::Transform*>(&component) != nullptr)
    if (Runtime::Class* transform = domain.FindClass("Engine.Transform")) return transform;
  return cache.component;
}

}  // namespace

Runtime::ObjectRef EngineObjectFace(const Runtime::Domain& domain, Engine::Object* object) {
  if (!Engine::Object::IsAlive(object)) return {};
  if (auto* adaptor = dynamic_cast<Core::IHotAdaptor*>(object); adaptor != nullptr && adaptor->HotDomain() == &domain)
    if (Runtime::ObjectRef instance = adaptor->HotInstance()) return instance;
  if (Runtime::ObjectRef existing = domain.Wrappers().Find(object->Id())) return existing;
  const Runtime::HostCache& cache = domain.Cache();
  Runtime::Class* face = nullptr;
  if (dynamic_cast<Engine::SceneObject*>(object) != nullptr)
    face = domain.FindClass("Engine.SceneObject");
  else if (auto* component = dynamic_cast<Engine::Component*>(object))
    face = ComponentFace(domain, *component);
  else if (auto* asset = dynamic_cast<Engine::Asset*>(object))
    face = domain.FindClass("Engine." + std::string(asset->TypeName()));
  if (face == nullptr) face = cache.engineObject;
  if (face == nullptr) return {};
  Runtime::ObjectRef made = face->New();
  Runtime::BindWrapper(made, *object);
  return made;
}

}  // namespace Kavra::Facade
