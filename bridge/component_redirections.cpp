/*
 * Answers the facade's calls that add, get and find components. The handlers turn the id and type
 * object they receive into an engine object and a class, then mostly split on IsHosted: hosted
 * classes exist as instances inside IHotAdaptor components and are searched for there, while
 * native ones are asked of the engine and come back wrapped. Redirects can switch off the hosted
 * side call by call, which then finds nothing, except that AddComponent falls back to the engine.
 * DoAddComponent creates a hosted component in a fixed order: adaptor, instance, binding,
 * constructor, waking.
 */
#include "bridge/component_redirections.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/adaptor_factories.h"
#include "bridge/adaptor_support.h"
#include "bridge/class_bind_engine_objects.h"
#include "bridge/domain_registration.h"
#include "bridge/hot_component_adapter.h"
#include "bridge/method_redirection.h"
#include "core/hot_adaptor.h"
#include "core/log.h"
#include "core/tools.h"
#include "engine/component_registry.h"
#include "engine/exception.h"
#include "engine/scene_object.h"
#include "runtime/assembly.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/host_cache.h"
#include "runtime/icall.h"
#include "runtime/managed_values.h"
#include "runtime/method.h"

namespace Kavra::Core::ComponentRedirections {

namespace {

using MethodRedirection::CallingDomain;
using MethodRedirection::IsHosted;
using MethodRedirection::Redirects;
using Runtime::ObjectRef;

// Throws for an id whose object is gone, so the handlers can use the result without a null check.
Engine::Object& Receiver(uint64_t id) {
  Engine::Object* object = MethodRedirection::Resolve(id);
  if (object == nullptr) throw Engine::Exception::NullReference("The object of this call no longer exists.");
  return *object;
}

Runtime::Class& TypeOf(const Runtime::Domain& domain, ObjectRef typeObject) {
  Runtime::Class* type = Runtime::ClassOfTypeObject(domain, typeObject);
  if (type == nullptr) throw Engine::Exception::NullReference("A component type is needed.");
  return *type;
}

// The instance hosted on `component` when it is one of `type` (or derived) in `domain`.
ObjectRef HostedAs(const Engine::Component& component, const Runtime::Class& type) {
  // A component being destroyed can still be listed on its object; it counts as absent here.
  if (component.IsBeingDestroyed()) return {};
  const auto* adaptor = dynamic_cast<const IHotAdaptor*>(&component);
  // The domain is compared before the instance is touched: `type` can only judge instances of its
  // own domain, and a class of the same name in another one is a different class.
  if (adaptor == nullptr || adaptor->HotDomain() != &type.Owner()) return {};
  ObjectRef instance = adaptor->HotInstance();
  return instance && type.IsAssignableFrom(type.Owner().ClassOf(instance)) ? instance : ObjectRef();
}

ObjectRef FirstHosted(const Engine::SceneObject& sceneObject, const Runtime::Class& type) {
  for (size_t i = 0; i < sceneObject.ComponentCount(); ++i)
    if (ObjectRef found = HostedAs(sceneObject.ComponentAt(i), type)) return found;
  return {};
}

// The managed faces of a scene object's components that are `type`s (native ones wrapped on the way).
void CollectFaces(const Runtime::Domain& domain, const Engine::SceneObject& sceneObject, const Runtime::Class& type,
                  std::vector<Runtime::GcHandle>& out) {
  for (size_t i = 0; i < sceneObject.ComponentCount(); ++i) {
    Engine::Component& component = sceneObject.ComponentAt(i);
    if (component.IsBeingDestroyed()) continue;
    if (IsHosted(type)) {
      // Strong handles keep the objects found so far alive while later components are wrapped and
      // the result array is made.
      if (ObjectRef found = HostedAs(component, type)) out.push_back(Runtime::GcHandle::Strong(found));
      continue;
    }
    ObjectRef face = ClassBindEngineObjects::Wrap(domain, &component);
    if (face && type.IsAssignableFrom(domain.ClassOf(face))) out.push_back(Runtime::GcHandle::Strong(face));
  }
}

ObjectRef ArrayOf(const Runtime::Class& element, const std::vector<Runtime::GcHandle>& items) {
  std::vector<ObjectRef> refs;
  refs.reserve(items.size());
  for (const Runtime::GcHandle& item : items) refs.push_back(item.Target());
  return Runtime::NewArray(element, refs);
}

// The registered name the engine knows a facade component class by.
std::string RegisteredName(const Runtime::Class& type) {
  // The full name is tried first; when the engine has no such registration, the short class name
  // is used, registered or not.
  return Engine::ComponentRegistry::Get().Find(type.FullName()) != nullptr ? type.FullName() : type.Name();
}

// The game's loaded types by full name ("+" for nested types), made once per domain.
struct TypeTable {
  int32_t domainId = 0;
  std::vector<Runtime::Class*> types;
};
const std::vector<Runtime::Class*>& LoadedTypes(const Runtime::Domain& domain) {
  static std::unordered_map<const Runtime::Domain*, TypeTable> tables;
  TypeTable& table = tables[&domain];
  // The table is keyed by address, and a new domain may get the address of a destroyed one.
  // Comparing the id then rebuilds the list, where the old entries would be classes of the former
  // domain. A fresh entry holds 0 and is filled the same way.
  if (table.domainId != domain.Id()) {
    table = TypeTable{domain.Id(), {}};
    for (const Runtime::Assembly* assembly : domain.Assemblies())
      if (!assembly->IsFacade())
        for (Runtime::Class* type : assembly->Types()) table.types.push_back(type);
  }
  return table.types;
}

bool NamedBy(const std::string& fullName, std::string_view name) {
  if (fullName == name) return true;
  // Besides ruling out names that cannot fit, the length test guarantees a character in front of
  // the match for the next line to read.
  if (fullName.size() <= name.size() || !fullName.ends_with(name)) return false;
  char before = fullName[fullName.size() - name.size() - 1];
  // "Panel" names "Game.Ui.Panel", as index 13 - 5 - 1 = 7 holds a dot, but not "Game.SidePanel",
  // where index 8 holds an "e". "Ui.Panel" matches the first as well.
  return before == '.' || before == '+';
}

// --- Handlers -------------------------------------------------------------------------------------------

ObjectRef AddComponent(uint64_t id, ObjectRef typeObject) {
  auto* sceneObject = dynamic_cast<Engine::SceneObject*>(&Receiver(id));
  if (sceneObject == nullptr) throw Engine::Exception::NullReference("Components are added to scene objects.");
  Runtime::Domain& domain = CallingDomain();
  const Runtime::Class& type = TypeOf(domain, typeObject);
  // Native classes, and hosted ones while this redirection is off, are added by the engine under
  // their registered name.
  if (!IsHosted(type) || !Redirects(domain, Redirect::AddComponent)) {
    Engine::Component* added = sceneObject->AddComponent(RegisteredName(type));
    return ClassBindEngineObjects::Wrap(domain, added);
  }
  return DoAddComponent(type, *sceneObject, domain);
}

ObjectRef GetComponent(uint64_t id, ObjectRef typeObject) {
  Engine::SceneObject* sceneObject = Tools::GetSceneObject(&Receiver(id));
  Runtime::Domain& domain = CallingDomain();
  const Runtime::Class& type = TypeOf(domain, typeObject);
  // Searches hosted instances alone; a native component without one gives null here.
  if (sceneObject == nullptr || !Redirects(domain, Redirect::GetComponent)) return {};
  return FirstHosted(*sceneObject, type);
}

ObjectRef GetComponents(uint64_t id, ObjectRef typeObject) {
  Engine::SceneObject* sceneObject = Tools::GetSceneObject(&Receiver(id));
  Runtime::Domain& domain = CallingDomain();
  const Runtime::Class& type = TypeOf(domain, typeObject);
  std::vector<Runtime::GcHandle> found;
  // Native types are collected whatever the redirection says. When nothing is collected the caller
  // still gets an empty array, not null.
  if (sceneObject != nullptr && (!IsHosted(type) || Redirects(domain, Redirect::GetComponents)))
    CollectFaces(domain, *sceneObject, type, found);
  return ArrayOf(type, found);
}

ObjectRef GetComponentByName(uint64_t id, const std::string& name) {
  Engine::SceneObject* sceneObject = Tools::GetSceneObject(&Receiver(id));
  if (sceneObject == nullptr) return {};
  Runtime::Domain& domain = CallingDomain();
  // A component the engine knows by this name wins over a hosted class of the same name.
  if (Engine::Component* native = sceneObject->GetComponent(name)) return ClassBindEngineObjects::Wrap(domain, native);
  if (name.empty() || !Redirects(domain, Redirect::GetComponentByName)) return {};
  // A short name can fit classes in several namespaces. One without an instance on this object
  // does not end the search; the next fitting class is tried.
  for (Runtime::Class* type : LoadedTypes(domain))
    if (NamedBy(type->FullName(), name))
      if (ObjectRef found = FirstHosted(*sceneObject, *type)) return found;
  return {};
}

std::vector<Runtime::GcHandle> FindAll(const Runtime::Domain& domain, const Runtime::Class& type, bool firstOnly) {
  std::vector<Runtime::GcHandle> found;
  if (IsHosted(type)) {
    if (!Redirects(domain, Redirect::Find)) return found;
    // Hosted instances are reached through the list of all adaptors, with no walk over the scene
    // objects.
    for (Engine::Component* adaptor : Tools::GetAllComponentAdapters()) {
      if (ObjectRef instance = HostedAs(*adaptor, type)) found.push_back(Runtime::GcHandle::Strong(instance));
      if (firstOnly && !found.empty()) break;
    }
    return found;
  }
  Engine::SceneObject::VisitLoaded(false, [&](Engine::SceneObject& sceneObject) {
    CollectFaces(domain, sceneObject, type, found);
    // Returning false stops the visit. One scene object may have added several faces by then, so
    // FindComponent takes the front one.
    return !(firstOnly && !found.empty());
  });
  return found;
}

ObjectRef FindComponents(ObjectRef typeObject) {
  Runtime::Domain& domain = CallingDomain();
  const Runtime::Class& type = TypeOf(domain, typeObject);
  return ArrayOf(type, FindAll(domain, type, false));
}

ObjectRef FindComponent(ObjectRef typeObject) {
  Runtime::Domain& domain = CallingDomain();
  const Runtime::Class& type = TypeOf(domain, typeObject);
  std::vector<Runtime::GcHandle> found = FindAll(domain, type, true);
  return found.empty() ? ObjectRef() : found.front().Target();
}

}  // namespace

ObjectRef DoAddComponent(const Runtime::Class& type, Engine::SceneObject& sceneObject, Runtime::Domain& domain) {
  const Runtime::HostCache& cache = domain.Cache();
  std::unique_ptr<Engine::Component> made;
  // No native base, or the plain script component, means the general adaptor in the else branch
  // will do; any other base needs an adaptor of its own.
  const Runtime::Class* base = NativeBaseOf(type);
  if (base != nullptr && base != cache.scriptComponent) {
    // Only an adaptor registered for that very base will do: one of a base further up lacks its hooks.
    const DomainRegistration* registration = Registrations::Of(domain);
    const AdaptorEntry* entry = registration != nullptr ? registration->AdaptorFor(type) : nullptr;
    // If the class derives from B and the adaptor found is for A, further up, `made` stays null:
    // the error is logged, null is returned and the scene object is unchanged.
    if (entry != nullptr && entry->base == base) made = AdaptorFactories::Make(domain, type);
    if (made == nullptr) {
      Log::PrintError(type.FullName() + ", need to generate adapter");
      return {};
    }
    // Checked while `made` still owns the adaptor, so throwing frees it before the scene object
    // has been touched.
    if (dynamic_cast<IHotAdaptor*>(made.get()) == nullptr)
      throw Engine::Exception(
          "System.MissingFieldException",
          "The adaptor of " + type.FullName() + " cannot host an instance (no instance or appdomain).");
  } else {
    made = std::make_unique<HotComponentAdapter::Adaptor>();
  }
  ObjectRef instance = type.New();
  // Ownership passes to the scene object here; from now on the adaptor has to be destroyed through
  // the engine, as the catch block does.
  Engine::Component& component = sceneObject.AddComponent(std::move(made));
  auto& adaptor = dynamic_cast<IHotAdaptor&>(component);
  try {
    adaptor.BindHot(&domain, instance);
  } catch (...) {
    Engine::Object::DestroyNow(&component);  // never leave a half-bound adaptor behind
    throw;
  }
  // Runs after binding, so the constructor's code already has its component. A class that declares
  // no parameterless constructor of its own skips this step.
  if (const Runtime::Method* constructor = type.FindOwnMethod(".ctor", 0)) constructor->Invoke(instance, {});
  // Last, so that the script wakes with its constructor finished.
  adaptor.WakeUp();
  return instance;
}

void RegisterIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  // The facade calls the handlers by these names, so a handler and its name there must change
  // together.
  registry.Add(MethodRedirection::FaceClass, {
                                                 Icall<&AddComponent>("AddComponent"),
                                                 Icall<&GetComponent>("GetComponent"),
                                                 Icall<&GetComponents>("GetComponents"),
                                                 Icall<&GetComponentByName>("GetComponentByName"),
                                                 Icall<&FindComponents>("FindComponents"),
                                                 Icall<&FindComponent>("FindComponent"),
                                             });
}

}  // namespace Kavra::Core::ComponentRedirections
