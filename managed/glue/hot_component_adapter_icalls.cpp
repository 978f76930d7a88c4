// Kavra.Core.HotComponentAdapter/Adaptor: the face of the native component that hosts a script component.
// The hosted object is the component's wrapper, so the component is found through it.

#include <cstdint>
#include <string_view>

#include "core/hot_adaptor.h"
#include "engine/component.h"
#include "engine/exception.h"
#include "engine/scene_object.h"
#include "managed/glue/framework_icalls.h"
#include "runtime/domain.h"
#include "runtime/icall.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Facade {

namespace {

// The name the bridge registers the script components' adaptor under.
constexpr std::string_view kScriptAdaptorName = "HotComponentAdapter";

// Gives null for a null or destroyed object, for one that is not a component, and for a component
// registered under another name. The name test matters because other components may implement
// IHotAdaptor too, and their objects must not pass for script components.
const Core::IHotAdaptor* ScriptAdaptor(Engine::Object* object) {
  auto* component = dynamic_cast<Engine::Component*>(object);
  if (!Engine::Object::IsAlive(component) || component->TypeName() != kScriptAdaptorName) return nullptr;
  return dynamic_cast<const Core::IHotAdaptor*>(component);
}

// Returns the packed id of the hosting component, or 0 when there is none. Comparing with
// HotInstance rejects an object that leads to the component without being the one it hosts.
uint64_t AdaptorIdOf(Runtime::ObjectRef component) {
  Engine::Object* object = Runtime::EngineObjectOf(component);
  const Core::IHotAdaptor* adaptor = ScriptAdaptor(object);
  return adaptor != nullptr && adaptor->HotInstance() == component ? object->Id().Packed() : 0;
}

// Goes the opposite way from AdaptorIdOf. The id is looked up afresh on each call, so one whose
// component was destroyed gives null.
Runtime::ObjectRef InstanceOf(uint64_t id) {
  const Core::IHotAdaptor* adaptor = ScriptAdaptor(Engine::Object::Find(Engine::ObjectId::FromPacked(id)));
  // An object belongs to its domain, so a component hosted in another one counts as not found.
  if (adaptor == nullptr || adaptor->HotDomain() != Runtime::Domain::Current()) return {};
  return adaptor->HotInstance();
}

Runtime::ObjectRef FirstHostedOn(uint64_t sceneObjectId) {
  auto* sceneObject =
      dynamic_cast<Engine::SceneObject*>(Engine::Object::Find(Engine::ObjectId::FromPacked(sceneObjectId)));
  // A vanished scene object is an error, whereas one without hosted components just yields null at
  // the end.
  if (sceneObject == nullptr)
    throw Engine::Exception::NullReference("The scene object behind this wrapper no longer exists.");
  const Runtime::Domain* domain = Runtime::Domain::Current();
  for (size_t i = 0; i < sceneObject->ComponentCount(); ++i) {
    const Core::IHotAdaptor* adaptor = ScriptAdaptor(&sceneObject->ComponentAt(i));
    // Component order decides which one wins. An adaptor of this domain that has no instance is
    // passed over and the search goes on.
    if (adaptor != nullptr && adaptor->HotDomain() == domain)
      if (Runtime::ObjectRef hosted = adaptor->HotInstance()) return hosted;
  }
  return {};
}

}  // namespace

void RegisterHotComponentAdapterIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.HotComponentAdapter/Adaptor", {
                                                             Icall<&AdaptorIdOf>("AdaptorIdOf"),
                                                             Icall<&InstanceOf>("InstanceOf"),
                                                             Icall<&FirstHostedOn>("FirstHostedOn"),
                                                         });
}

}  // namespace Kavra::Facade
