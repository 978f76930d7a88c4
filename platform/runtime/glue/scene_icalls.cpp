// Engine.Object, Engine.SceneObject, Engine.Component and Engine.Transform: the scene as seen by game code.
// Managed wrappers pass their packed engine id; a wrapper whose object is gone gets a NullReferenceException
// rather than reaching freed memory.

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "runtime/domain.h"
#include "runtime/glue/engine_icalls.h"
#include "runtime/icall.h"
#include "runtime/mono_api.h"

namespace Runtime {

namespace {
using Engine::ObjectId;

// Turns a packed id into the engine object, or null when none is found. Calls for which a missing
// object is a normal case use this directly; those that need the object go through Live or LiveAs.
Engine::Object* Resolve(uint64_t id) { return Engine::Object::Find(ObjectId::FromPacked(id)); }

// Use the reference only within the current call: the managed side keeps the id, and the lookup is
// repeated each time so that a destroyed object is noticed.
Engine::Object& Live(uint64_t id) {
  Engine::Object* object = Resolve(id);
  if (object == nullptr)
    throw Engine::Exception::NullReference("The engine object behind this wrapper no longer exists.");
  return *object;
}

// Tells two failures apart: an id with no object raises the NullReference error from Live, while a
// live object of another type, such as a Component id given to GetLayer, raises an
// InvalidCastException. T may be a base class, so LiveAs<Component> accepts any class derived from
// Component.
template <class T>
T& LiveAs(uint64_t id) {
  auto* object = dynamic_cast<T*>(&Live(id));
  if (object == nullptr)
    throw Engine::Exception("System.InvalidCastException", "The engine object is of another type.");
  return *object;
}

// Zero stands for "no object" in the ids returned to managed code. A missing parent, component or
// search result therefore comes back as 0 rather than as an error.
uint64_t IdOf(const Engine::Object* object) { return object != nullptr ? object->Id().Packed() : 0; }

// --- Engine.Object -----------------------------------------------------------------------------------------

bool IsAlive(uint64_t id) { return Resolve(id) != nullptr; }
std::string GetName(uint64_t id) { return std::string(Live(id).Name()); }
// Naming a component renames the scene object that owns it. For anything else the cast to a
// SceneObject reference must succeed; a reference cast has no null result, so a mismatch throws
// std::bad_cast.
void SetName(uint64_t id, std::string name) {
  Engine::Object& object = Live(id);
  if (auto* component = dynamic_cast<Engine::Component*>(&object))
    component->Owner().SetName(std::move(name));
  else
    dynamic_cast<Engine::SceneObject&>(object).SetName(std::move(name));
}
// Uses Resolve rather than Live, so an id whose object is already gone does not raise the wrapper
// error here; Destroy receives a null pointer instead. DestroyNow follows the same rule.
void DestroyObject(uint64_t id, float delay) { Engine::Object::Destroy(Resolve(id), delay); }
void DestroyNow(uint64_t id) { Engine::Object::DestroyNow(Resolve(id)); }
void KeepAcrossLoads(uint64_t id) { Engine::SceneManager::Get().KeepAcrossLoads(Live(id)); }
// Does not throw for a missing object: the text is then "null", so a stale wrapper can still be
// printed.
std::string Describe(uint64_t id) {
  Engine::Object* object = Resolve(id);
  return object != nullptr ? object->ToString() : "null";
}

// Looks in the wrapper table of the domain that is current on this thread. An empty reference
// means that there is no known domain or that Find gave none, and the id itself is not checked for
// a live object.
ObjectRef FindWrapper(uint64_t id) {
  Domain* domain = Domain::FromRaw(mono_domain_get());
  return domain != nullptr ? domain->Wrappers().Find(ObjectId::FromPacked(id)) : ObjectRef();
}
// Takes the domain from the wrapper object, not from the thread, so the wrapper is recorded in the
// table of the domain it lives in. Callers should go on with the returned reference, since that is
// the one the table's Add hands back.
ObjectRef AddWrapper(uint64_t id, ObjectRef wrapper) {
  if (!wrapper) throw Engine::Exception::Argument("A wrapper is needed.");
  Domain* domain = Domain::FromRaw(mono_object_get_domain(wrapper.Raw()));
  // With no known domain or no live object there is nothing to record, so the wrapper is returned
  // unregistered instead of failing. This keeps ids without an object out of the table.
  if (domain == nullptr || Resolve(id) == nullptr) return wrapper;
  return domain->Wrappers().Add(ObjectId::FromPacked(id), wrapper);
}

// --- Engine.SceneObject ------------------------------------------------------------------------------------

using Engine::SceneObject;

// Only the packed id crosses to managed code; a wrapper for the new object is a separate step
// through AddWrapper.
uint64_t Create(std::string name) { return SceneObject::Create(std::move(name)).Id().Packed(); }
bool GetActiveSelf(uint64_t id) { return LiveAs<SceneObject>(id).ActiveSelf(); }
bool GetActiveInHierarchy(uint64_t id) { return LiveAs<SceneObject>(id).ActiveInHierarchy(); }
void SetActiveSelf(uint64_t id, bool active) { LiveAs<SceneObject>(id).SetActive(active); }
int32_t GetLayer(uint64_t id) { return LiveAs<SceneObject>(id).Layer(); }
void SetLayer(uint64_t id, int32_t layer) { LiveAs<SceneObject>(id).SetLayer(layer); }
uint64_t GetTransformId(uint64_t id) { return IdOf(&LiveAs<SceneObject>(id).GetTransform()); }
// Gives 0 when GetComponent returns null, so a missing component is an ordinary answer; a dead or
// mistyped id still throws.
uint64_t GetComponentId(uint64_t id, std::string typeName) {
  return IdOf(LiveAs<SceneObject>(id).GetComponent(typeName));
}
// Needs no starting object, unlike FindChildId, which searches from a given transform. No match
// yields 0.
uint64_t FindObjectId(std::string name) { return IdOf(SceneObject::Find(name)); }

// --- Engine.Component --------------------------------------------------------------------------------------

using Engine::Component;

// Owner returns a reference, so unlike GetParentId this has no "none" case to report as 0.
uint64_t GetOwnerId(uint64_t id) { return IdOf(&LiveAs<Component>(id).Owner()); }
bool GetEnabled(uint64_t id) { return LiveAs<Component>(id).Enabled(); }
void SetEnabled(uint64_t id, bool enabled) { LiveAs<Component>(id).SetEnabled(enabled); }

// --- Engine.Transform --------------------------------------------------------------------------------------

using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;

// The transform accessors come in world and local pairs that share their types, so a mix-up would
// still compile; keep each one on the matching Transform member. Vectors and quaternions pass by
// value, so changing a returned copy in managed code has no effect until it is set again.
Vector3 GetPosition(uint64_t id) { return LiveAs<Transform>(id).Position(); }
void SetPosition(uint64_t id, Vector3 value) { LiveAs<Transform>(id).SetPosition(value); }
Vector3 GetLocalPosition(uint64_t id) { return LiveAs<Transform>(id).LocalPosition(); }
void SetLocalPosition(uint64_t id, Vector3 value) { LiveAs<Transform>(id).SetLocalPosition(value); }
Quaternion GetRotation(uint64_t id) { return LiveAs<Transform>(id).Rotation(); }
void SetRotation(uint64_t id, Quaternion value) { LiveAs<Transform>(id).SetRotation(value); }
Quaternion GetLocalRotation(uint64_t id) { return LiveAs<Transform>(id).LocalRotation(); }
void SetLocalRotation(uint64_t id, Quaternion value) { LiveAs<Transform>(id).SetLocalRotation(value); }
Vector3 GetLocalScale(uint64_t id) { return LiveAs<Transform>(id).LocalScale(); }
void SetLocalScale(uint64_t id, Vector3 value) { LiveAs<Transform>(id).SetLocalScale(value); }
uint64_t GetParentId(uint64_t id) { return IdOf(LiveAs<Transform>(id).Parent()); }
// A parentId of 0 detaches the transform, mirroring the 0 that GetParentId returns for a missing
// parent. Any other id must name a live Transform. Both lookups finish before SetParent runs, so a
// bad id throws and leaves the hierarchy as it was.
void SetParentOf(uint64_t id, uint64_t parentId, bool keepWorldValues) {
  Transform& transform = LiveAs<Transform>(id);
  transform.SetParent(parentId != 0 ? &LiveAs<Transform>(parentId) : nullptr, keepWorldValues);
}
int32_t GetChildCount(uint64_t id) { return static_cast<int32_t>(LiveAs<Transform>(id).ChildCount()); }
uint64_t GetChildId(uint64_t id, int32_t index) {
  Transform& transform = LiveAs<Transform>(id);
  // The sign is tested before the cast to the unsigned size_t. With 3 children, indexes 0 to 2
  // pass, while -1 and 3 throw; for 3 the text reads "Child index 3 is out of range (3 children)."
  if (index < 0 || static_cast<size_t>(index) >= transform.ChildCount())
    throw Engine::Exception("System.ArgumentOutOfRangeException",
                            "Child index " + std::to_string(index) + " is out of range (" +
                                std::to_string(transform.ChildCount()) + " children).");
  return IdOf(&transform.GetChild(static_cast<size_t>(index)));
}
// The path goes to Transform::Find unchanged, and a null result becomes 0.
uint64_t FindChildId(uint64_t id, std::string path) { return IdOf(LiveAs<Transform>(id).Find(path)); }

}  // namespace

void RegisterSceneIcalls(IcallRegistry& registry) {
  registry.Add("Engine.Object", {
                                    Icall<&IsAlive>("IsAlive"),
                                    Icall<&GetName>("GetName"),
                                    Icall<&SetName>("SetName"),
                                    Icall<&DestroyObject>("DestroyObject"),
                                    Icall<&DestroyNow>("DestroyNow"),
                                    Icall<&KeepAcrossLoads>("KeepAcrossLoads"),
                                    Icall<&Describe>("Describe"),
                                    Icall<&FindWrapper>("FindWrapper"),
                                    Icall<&AddWrapper>("AddWrapper"),
                                });
  // "FindId" is registered here and again for Engine.Transform. The class name keeps the entries
  // apart, while the two C++ functions have different names so that taking their address is
  // unambiguous.
  registry.Add("Engine.SceneObject", {
                                         Icall<&Create>("Create"),
                                         Icall<&GetActiveSelf>("GetActiveSelf"),
                                         Icall<&GetActiveInHierarchy>("GetActiveInHierarchy"),
                                         Icall<&SetActiveSelf>("SetActiveSelf"),
                                         Icall<&GetLayer>("GetLayer"),
                                         Icall<&SetLayer>("SetLayer"),
                                         Icall<&GetTransformId>("GetTransformId"),
                                         Icall<&GetComponentId>("GetComponentId"),
                                         Icall<&FindObjectId>("FindId"),
                                     });
  registry.Add("Engine.Component", {
                                       Icall<&GetOwnerId>("GetOwnerId"),
                                       Icall<&GetEnabled>("GetEnabled"),
                                       Icall<&SetEnabled>("SetEnabled"),
                                   });
  registry.Add("Engine.Transform", {
                                       Icall<&GetPosition>("GetPosition"),
                                       Icall<&SetPosition>("SetPosition"),
                                       Icall<&GetLocalPosition>("GetLocalPosition"),
                                       Icall<&SetLocalPosition>("SetLocalPosition"),
                                       Icall<&GetRotation>("GetRotation"),
                                       Icall<&SetRotation>("SetRotation"),
                                       Icall<&GetLocalRotation>("GetLocalRotation"),
                                       Icall<&SetLocalRotation>("SetLocalRotation"),
                                       Icall<&GetLocalScale>("GetLocalScale"),
                                       Icall<&SetLocalScale>("SetLocalScale"),
                                       Icall<&GetParentId>("GetParentId"),
                                       Icall<&SetParentOf>("SetParentOf"),
                                       Icall<&GetChildCount>("GetChildCount"),
                                       Icall<&GetChildId>("GetChildId"),
                                       Icall<&FindChildId>("FindId"),
                                   });
}

}  // namespace Runtime
