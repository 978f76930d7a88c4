/*
 * Serves the facade's clone call: Clone packs the arguments, CloneOf decides whether the source
 * needs its managed side copied, and EngineClone makes the engine's copy for the requested shape.
 * Where managed instances are involved, DoInstantiate then pairs adaptors of source and copy by
 * position, so both hierarchies must list them in the same order. Otherwise the engine's copy is
 * wrapped and returned as it is.
 */
#include "bridge/clone_redirections.h"

#include <string>
#include <vector>

#include "bridge/class_bind.h"
#include "bridge/class_bind_engine_objects.h"
#include "bridge/class_bind_mgr.h"
#include "bridge/method_redirection.h"
#include "core/hot_adaptor.h"
#include "core/log.h"
#include "core/tools.h"
#include "engine/exception.h"
#include "engine/quaternion.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/vector3.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/icall.h"
#include "runtime/managed_values.h"
#include "runtime/member.h"
#include "runtime/method.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Core::CloneRedirections {

namespace {

using Runtime::ObjectRef;

// The arguments of one clone call, as the facade passes them.
struct CloneCall {
  // Which members count depends on `shape`: EngineClone reads the position and rotation for the
  // two placed shapes, and keepWorldValues for ParentFlag alone.
  ObjectRef original;
  int32_t shape = 0;
  ObjectRef parent;  // an Engine.Transform or null
  bool keepWorldValues = false;
  Engine::Vector3 position;
  Engine::Quaternion rotation;
  ObjectRef genericType;  // the type argument of a generic form, else null
};

constexpr std::string_view kCopyWarning =
    "复制了热更脚本组件，接下来引擎关于用构造函数创建脚本组件的警告可忽略："
    "A script component was made with its constructor; script components are added to scene objects.";

Engine::SceneObject& EngineClone(const Engine::SceneObject& source, const CloneCall& call, Engine::Transform* parent) {
  switch (call.shape) {
    case CloneShape::Source: return Engine::SceneObject::Clone(source);
    // Same engine call as ParentFlag with keepWorldValues false. Placed, below, ignores `parent`
    // even if one was passed.
    case CloneShape::Parent: return Engine::SceneObject::Clone(source, parent, false);
    case CloneShape::ParentFlag: return Engine::SceneObject::Clone(source, parent, call.keepWorldValues);
    case CloneShape::Placed: return Engine::SceneObject::Clone(source, call.position, call.rotation);
    case CloneShape::PlacedParent: return Engine::SceneObject::Clone(source, call.position, call.rotation, parent);
    default: break;
  }
  throw Engine::Exception("System.NotSupportedException", "Kavra不支持这种Instantiate");
}

// The copy of a component: the same place among the copied object's components.
Engine::Component& EngineCloneComponent(const Engine::Component& source, const CloneCall& call,
                                        Engine::Transform* parent) {
  const Engine::SceneObject& owner = source.Owner();
  // The component's position in its owner is what identifies its copy: the third component, index
  // 2, is answered by component 2 of the copied object.
  size_t index = 0;
  while (index < owner.ComponentCount() && &owner.ComponentAt(index) != &source) ++index;
  Engine::SceneObject& copy = EngineClone(owner, call, parent);
  // With a different number of components the index could point at an unrelated one, or past the
  // end.
  if (copy.ComponentCount() != owner.ComponentCount())
    throw Engine::Exception::InvalidOperation("'" + source.ToString() + "' could not be copied.");
  return copy.ComponentAt(index);
}

// The components of a hierarchy (inactive objects included) in the engine's order.
std::vector<Engine::Component*> AdaptorsBelow(const Engine::SceneObject& root) {
  std::vector<Engine::Component*> all;
  root.GetComponentsInChildren(all, true);
  std::erase_if(all, [](Engine::Component* c) { return dynamic_cast<IHotAdaptor*>(c) == nullptr; });
  return all;
}

// A copied KBehaviour still names its source's scene object: reset it, then give it the copy's, as binding
// does.
void RebaseKBehaviour(const Runtime::Domain& domain, ObjectRef copy, const Runtime::Class& type,
                      Engine::SceneObject& owner) {
  ObjectRef face = ClassBindEngineObjects::Wrap(domain, &owner);
  // The form taking the scene object is preferred; the one without parameters is the fallback, and
  // a class with neither is just given the field below.
  if (const Runtime::Method* reset = type.FindMethod("ResetKBehaviour", 1))
    reset->Invoke(copy, {face});
  else if (const Runtime::Method* plain = type.FindMethod("ResetKBehaviour", 0))
    plain->Invoke(copy, {});
  // Written after the reset, so whatever the reset did to the field, it ends up naming the copy's
  // own scene object.
  if (const Runtime::Field* field = type.FindField("_sceneObject"); field != nullptr && !field->IsStatic())
    field->Set(copy, face);
}

ObjectRef CloneOf(const CloneCall& call) {
  if (call.shape == CloneShape::Unsupported)
    throw Engine::Exception("System.NotSupportedException", "Kavra不支持这种Instantiate");
  Runtime::Domain& domain = MethodRedirection::CallingDomain();
  Engine::Object* source = Runtime::EngineObjectOf(call.original);
  if (source == nullptr) throw Engine::Exception::Argument("The object to clone is none.");
  auto* parent = dynamic_cast<Engine::Transform*>(Runtime::EngineObjectOf(call.parent));
  const Runtime::Class* generic = Runtime::ClassOfTypeObject(domain, call.genericType);
  auto* sceneObject = dynamic_cast<Engine::SceneObject*>(source);
  auto* component = dynamic_cast<Engine::Component*>(source);
  const auto* adaptor = dynamic_cast<const IHotAdaptor*>(source);
  // True when the caller passed the hosted managed object itself, not some other face of the same
  // adaptor component. Only then is there an instance whose copy can be handed back.
  const bool isInstance = adaptor != nullptr && adaptor->HotInstance() == call.original;
  const bool redirected = MethodRedirection::Redirects(domain, Redirect::Clone);

  // A native type argument keeps a component on the engine's path even if it hosts an instance. A
  // scene object is repaired whatever the type argument is.
  const bool nativeGeneric = generic != nullptr && !MethodRedirection::IsHosted(*generic);
  if (redirected && (sceneObject != nullptr || (isInstance && !nativeGeneric))) {
    const Engine::SceneObject& from = sceneObject != nullptr ? *sceneObject : component->Owner();
    Engine::SceneObject& copy = EngineClone(from, call, parent);
    // For an instance, its exact class selects which copied object is returned; a scene object
    // passes null and gets the face of the copy.
    return DoInstantiate(from, copy, domain, isInstance ? &domain.ClassOf(call.original) : nullptr);
  }
  if (sceneObject != nullptr) return ClassBindEngineObjects::Wrap(domain, &EngineClone(*sceneObject, call, parent));
  if (component == nullptr) throw Engine::Exception::Argument("Only scene objects and components can be cloned.");
  return ClassBindEngineObjects::Wrap(domain, &EngineCloneComponent(*component, call, parent));
}

ObjectRef Clone(ObjectRef original, int32_t shape, ObjectRef parent, bool keepWorldValues, Engine::Vector3 position,
                Engine::Quaternion rotation, ObjectRef genericType) {
  return CloneOf(CloneCall{original, shape, parent, keepWorldValues, position, rotation, genericType});
}

}  // namespace

ObjectRef DoInstantiate(const Engine::SceneObject& ins, Engine::SceneObject& res, Runtime::Domain& domain,
                        const Runtime::Class* type) {
  std::vector<Engine::Component*> copies = AdaptorsBelow(res);
  if (copies.empty()) {
    // Nothing was hosted when the hierarchy was copied, so there is no instance to duplicate;
    // binding creates the instances from the copied ClassBind entries instead.
    std::vector<ClassBind*> binds;
    res.GetComponentsInChildren(binds, true);
    if (!binds.empty()) ClassBindMgr::DoBind(binds);
    return ClassBindEngineObjects::Wrap(domain, &res);
  }
  // Done before the loop below wakes the first copy, so no woken script meets a ClassBind that
  // would create its classes a second time.
  for (Engine::Component* copy : copies)
    if (ClassBind* bind = copy->Owner().GetComponent<ClassBind>()) Engine::Object::DestroyNow(bind);

  std::vector<Engine::Component*> sources = AdaptorsBelow(ins);
  // Each copies[i] needs a sources[i]: three copies against two sources would read sources[2],
  // past the end. A longer source list passes, and its surplus is not used.
  if (sources.size() < copies.size())
    throw Engine::Exception("System.IndexOutOfRangeException",
                            "The cloned hierarchy has more managed components than its source.");
  const Runtime::Class* kBehaviour = domain.FindClass("Kavra.Core.KBehaviour");
  ObjectRef result;
  for (size_t i = 0; i < copies.size(); ++i) {
    Log::PrintWarning(Engine::LogArg(std::string(kCopyWarning)));
    auto& from = dynamic_cast<IHotAdaptor&>(*sources[i]);
    auto& to = dynamic_cast<IHotAdaptor&>(*copies[i]);
    // A source that hosts nothing, or whose instance belongs to another domain, is skipped: its
    // copy is neither reset, bound nor woken, but the later pairs keep their positions.
    if (from.HotDomain() != &domain || !from.HotInstance()) continue;
    ObjectRef copy = Runtime::MemberwiseCopy(from.HotInstance());
    const Runtime::Class& copyType = domain.ClassOf(copy);
    // The comparison is by exact class, so an instance of a derived class does not count, and the
    // first match in hierarchy order is kept.
    if (!result && type != nullptr && &copyType == type) result = copy;
    to.ResetHot();
    if (kBehaviour != nullptr && kBehaviour->IsAssignableFrom(copyType))
      RebaseKBehaviour(domain, copy, copyType, copies[i]->Owner());
    // Binding comes after the reset, which would otherwise undo it, and waking comes last, so
    // script code started by it already sees its own scene object.
    to.BindHot(&domain, copy);
    to.WakeUp();
  }
  return type == nullptr ? ClassBindEngineObjects::Wrap(domain, &res) : result;
}

void RegisterIcalls(Runtime::IcallRegistry& registry) {
  registry.Add(MethodRedirection::FaceClass, {Runtime::Icall<&Clone>("Clone")});
}

}  // namespace Kavra::Core::CloneRedirections
