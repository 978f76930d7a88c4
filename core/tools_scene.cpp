// Tools: scene objects and the adaptor components that host managed objects.

#include <unordered_set>

#include "core/hot_adaptor.h"
#include "core/tools.h"
#include "core/tools_lookup.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Core {

namespace {

// A component already being destroyed counts as no adaptor, which keeps its hosted instance out of
// the searches below.
const IHotAdaptor* AsAdaptor(const Engine::Component& component) {
  return component.IsBeingDestroyed() ? nullptr : dynamic_cast<const IHotAdaptor*>(&component);
}

// Adaptors on one object, in component order.
template <typename F>
void ForEachAdaptor(const Engine::SceneObject& sceneObject, F&& visit) {
  // Walks by index over the live component list, so a visitor must not add or remove components.
  for (size_t i = 0; i < sceneObject.ComponentCount(); ++i) {
    Engine::Component& component = sceneObject.ComponentAt(i);
    if (const IHotAdaptor* adaptor = AsAdaptor(component)) visit(component, *adaptor);
  }
}

// Whether the hosted instance is assignable to `type` (instances of other domains never are).
bool Hosts(const IHotAdaptor& adaptor, const Runtime::Class& type) {
  // Comes first because the instance's class is then asked of the type's domain, which is only
  // valid for that domain's own objects.
  if (adaptor.HotDomain() != &type.Owner()) return false;
  Runtime::ObjectRef instance = adaptor.HotInstance();
  return instance && type.IsAssignableFrom(type.Owner().ClassOf(instance));
}

// The strong handle keeps the instance alive for the caller after the adaptor lets go of it.
void Collect(const IHotAdaptor& adaptor, const Runtime::Class& type, std::vector<Runtime::GcHandle>& out) {
  if (Hosts(adaptor, type)) out.push_back(Runtime::GcHandle::Strong(adaptor.HotInstance()));
}

// A parent is visited before its children, and the recursion goes as deep as the hierarchy.
void VisitTree(const Engine::SceneObject& sceneObject, const std::function<void(const Engine::SceneObject&)>& visit) {
  visit(sceneObject);
  const Engine::Transform& transform = sceneObject.GetTransform();
  for (size_t i = 0; i < transform.ChildCount(); ++i) VisitTree(transform.GetChild(i).Owner(), visit);
}

}  // namespace

// A scene object answers for itself and a component for its owner; a dead object or one of another
// kind gives null.
Engine::SceneObject* Tools::GetSceneObject(Engine::Object* object) {
  if (!Engine::Object::IsAlive(object)) return nullptr;
  if (auto* sceneObject = dynamic_cast<Engine::SceneObject*>(object)) return sceneObject;
  if (auto* component = dynamic_cast<Engine::Component*>(object)) return &component->Owner();
  return nullptr;
}

// The direct wrapper lookup goes first because the fallback scans the loaded scene objects.
Engine::SceneObject* Tools::GetSceneObject(Runtime::ObjectRef instance) {
  // A wrapper of a scene object or of a component (a hosted script component is its adaptor's wrapper).
  if (Engine::SceneObject* sceneObject = Runtime::SceneObjectOf(instance)) return sceneObject;
  return FindSceneObjectForHotClass(instance);
}

// Finds the host by comparing references with each adaptor's instance. It needs a running game,
// and objects that do not derive from the domain's component class are turned away before the
// costly scan.
Engine::SceneObject* Tools::FindSceneObjectForHotClass(Runtime::ObjectRef instance) {
  if (!instance) return nullptr;
  Runtime::Domain* domain = ToolsLookup::GameDomain();
  if (domain == nullptr || !domain->Cache().component) return nullptr;
  Runtime::Class& klass = domain->ClassOf(instance);
  if (!domain->Cache().component->IsAssignableFrom(klass)) return nullptr;
  Engine::SceneObject* found = nullptr;
  Engine::SceneObject::VisitLoaded(true, [&](Engine::SceneObject& sceneObject) {
    ForEachAdaptor(sceneObject, [&](Engine::Component&, const IHotAdaptor& adaptor) {
      // The adaptor walk cannot stop early, so the check on found keeps the first match; the value
      // returned below says whether to go on to the next scene object.
      if (!found && adaptor.HotDomain() == domain && adaptor.HotInstance() == instance) found = &sceneObject;
    });
    return found == nullptr;
  });
  return found;
}

// The pointers are not owned and may die later; the GetHotComponent overload that takes such a
// list checks each one again.
std::vector<Engine::Component*> Tools::GetAllComponentAdapters() {
  std::vector<Engine::Component*> adaptors;
  Engine::SceneObject::VisitLoaded(false, [&](Engine::SceneObject& sceneObject) {
    ForEachAdaptor(sceneObject,
                   [&](Engine::Component& component, const IHotAdaptor&) { adaptors.push_back(&component); });
    return true;
  });
  return adaptors;
}

// The name is resolved in the game's domain only, so an unknown type and the absence of a running
// game both give an empty list.
std::vector<Runtime::GcHandle> Tools::GetHotComponent(const Engine::SceneObject& sceneObject,
                                                      std::string_view typeName) {
  Runtime::Domain* domain = ToolsLookup::GameDomain();
  Runtime::Class* type = domain ? ToolsLookup::FindType(*domain, typeName) : nullptr;
  if (type == nullptr) return {};
  return GetHotComponent(sceneObject, *type);
}

// Handles come in component order, and adaptors of other domains are passed over, so the type may
// come from any domain.
std::vector<Runtime::GcHandle> Tools::GetHotComponent(const Engine::SceneObject& sceneObject,
                                                      const Runtime::Class& type) {
  std::vector<Runtime::GcHandle> found;
  ForEachAdaptor(sceneObject, [&](Engine::Component&, const IHotAdaptor& adaptor) { Collect(adaptor, type, found); });
  return found;
}

std::vector<Runtime::GcHandle> Tools::GetHotComponent(std::span<Engine::Component* const> adaptors,
                                                      const Runtime::Class& type) {
  std::vector<Runtime::GcHandle> found;
  // The list may have been gathered earlier, so dead components are skipped before they are
  // dereferenced.
  for (Engine::Component* component : adaptors)
    if (Engine::Object::IsAlive(component))
      if (const IHotAdaptor* adaptor = AsAdaptor(*component)) Collect(*adaptor, type, found);
  return found;
}

// Includes the given object itself, then its descendants, with a parent's instances ahead of its
// children's.
std::vector<Runtime::GcHandle> Tools::GetHotComponentInChildren(const Engine::SceneObject& sceneObject,
                                                                std::string_view typeName) {
  Runtime::Domain* domain = ToolsLookup::GameDomain();
  Runtime::Class* type = domain ? ToolsLookup::FindType(*domain, typeName) : nullptr;
  std::vector<Runtime::GcHandle> found;
  if (type == nullptr) return found;
  VisitTree(sceneObject, [&](const Engine::SceneObject& object) {
    ForEachAdaptor(object, [&](Engine::Component&, const IHotAdaptor& adaptor) { Collect(adaptor, *type, found); });
  });
  return found;
}

// Matching calls System.Object's Equals on the hosted instance with hotObject as the argument, not
// a reference comparison, and more than one component can match. Adaptors without an instance or a
// domain are left alone.
void Tools::DestroyHotComponent(Engine::SceneObject& sceneObject, Runtime::ObjectRef hotObject) {
  // Matches are gathered first and destroyed afterwards, so that the index walk does not run over
  // a changing component list.
  std::vector<Engine::Component*> doomed;
  ForEachAdaptor(sceneObject, [&](Engine::Component& component, const IHotAdaptor& adaptor) {
    Runtime::ObjectRef instance = adaptor.HotInstance();
    const Runtime::Domain* domain = adaptor.HotDomain();
    if (!instance || domain == nullptr) return;
    Runtime::Class* object = domain->CoreClass("System.Object");
    // Looked up for each adaptor because adaptors may belong to different domains; the cache makes
    // repeats cheap.
    Runtime::Method* equals = object ? ToolsLookup::FindMethod(*object, "Equals", 1) : nullptr;
    if (equals != nullptr && equals->Invoke(instance, {hotObject}).Unbox<bool>()) doomed.push_back(&component);
  });
  for (Engine::Component* component : doomed) Engine::Object::Destroy(component);
}

}  // namespace Kavra::Core
