#pragma once
// SceneObject: a named node of a scene with a transform and components in attach order.
//
// Contents: creation and lookup · active flags and layer · components · messages · cloning.
//
// Objects live in a scene (see engine/scene.h): made at the root of the active scene, they follow their
// root when re-parented, and a single scene load destroys them unless their root was kept across loads
// (SceneManager::KeepAcrossLoads). A detached object (CreateDetached) belongs to no scene: never active in
// the hierarchy, never found, never destroyed by scene loads; it serves as a template to clone.

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/clone_map.h"
#include "engine/component.h"
#include "engine/exception.h"
#include "engine/message.h"
#include "engine/object.h"
#include "engine/quaternion.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/vector3.h"

namespace Engine {

class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  // --- Creation and lookup -----------------------------------------------------------------------------
  // A new active object at the root of the active scene.
  static SceneObject& Create(std::string name = "Object");
  // A new object outside every scene (a template).
  static SceneObject& CreateDetached(std::string name = "Object");
  // The first object active in the hierarchy with this name, in scene order and pre-order; a path
  // ("Root/Child") walks from a root by child names. Null when none.
  static SceneObject* Find(std::string_view nameOrPath);
  // Components of type T on objects in loaded scenes (and kept ones), in scene order and pre-order; only on
  // objects active in the hierarchy unless includeInactive.
  template <class T>
  static std::vector<T*> FindComponents(bool includeInactive = false);
  template <class T>
  static T* FindComponent(bool includeInactive = false);
  // Visits every object of the loaded scenes (kept ones last) in pre-order; `visit` returns false to stop.
  static void VisitLoaded(bool includeInactive, const std::function<bool(SceneObject&)>& visit);

  // Copies the hierarchy under `original` with its components (Component::Clone), names the copy
  // "<name>(Clone)", and places it under `parent` (null: the root of the active scene). With
  // `keepWorldValues` (and always without a parent) the copy takes the original's world position and
  // rotation, else its local values. Copies wake once placed, if active.
  static SceneObject& Clone(const SceneObject& original, Transform* parent = nullptr, bool keepWorldValues = false);
  static SceneObject& Clone(const SceneObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
  // Clones the component's object and returns the copy of the component; throws Engine::Exception
  // (System.InvalidOperationException) when the component itself could not be copied.
  template <class T>
  static T& Clone(const T& component, Transform* parent = nullptr, bool keepWorldValues = false);

  // --- Identity and state ------------------------------------------------------------------------------
  std::string_view Name() const override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string ToString() const override { return name_; }
  bool ActiveSelf() const { return activeSelf_; }
  // Active itself, all its ancestors too, and in a scene. O(1): cached and updated on change.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Activation runs OnWake/OnEnabled (or OnDisabled) on the components below, in pre-order.
  void SetActive(bool active);
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  // The scene it lives in; an invalid scene when detached.
  Scene GetScene() const { return Scene(sceneHandle_); }
  Transform& GetTransform() const { return *transform_; }

  // --- Components --------------------------------------------------------------------------------------
  // Constructs and attaches a T; it wakes inside this call when the object is active in the hierarchy.
  // A T derived from Transform replaces the transform, keeping hierarchy and local values.
  // Throws Engine::Exception (System.InvalidOperationException) on an object being destroyed.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  // Attaches a component made elsewhere (same rules).
  Component& AddComponent(std::unique_ptr<Component> component);
  // By registered type name (ComponentRegistry); null, with an error logged, when not registered.
  Component* AddComponent(std::string_view typeName);

  size_t ComponentCount() const { return components_.size(); }
  // @warning index must be below ComponentCount(). Index 0 is the transform.
  Component& ComponentAt(size_t index) const { return *components_[index]; }
  template <class T>
  T* GetComponent() const;
  // By registered type name.
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Appends to `out` (no allocation once `out` has room).
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  // Searches this object, then its descendants in pre-order; inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // Searches this object, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // --- Messages (engine/message.h) ---------------------------------------------------------------------
  // To every component of this object, disabled ones included; not delivered to an object inactive in the
  // hierarchy. Returns whether some component handled it.
  bool SendMessage(std::string_view method, MessageReceiver receiver = MessageReceiver::Required);
  bool SendMessage(std::string_view method, const std::any& arg, MessageReceiver receiver = MessageReceiver::Required);
  // To this object and then each ancestor.
  bool SendMessageUp(std::string_view method, MessageReceiver receiver = MessageReceiver::Required);
  bool SendMessageUp(std::string_view method, const std::any& arg,
                     MessageReceiver receiver = MessageReceiver::Required);
  // To this object and its descendants active in the hierarchy, in pre-order.
  bool SendMessageDown(std::string_view method, MessageReceiver receiver = MessageReceiver::Required);
  bool SendMessageDown(std::string_view method, const std::any& arg,
                       MessageReceiver receiver = MessageReceiver::Required);
  // The general form behind the six above, for any number of arguments (later layers' named events).
  enum class Spread { Self, Up, Down };
  bool Deliver(Spread spread, std::string_view method, MessageArgs args, MessageReceiver receiver);

 private:
  friend class Transform;
  friend class Component;
  friend class SceneManager;
  friend class EngineState;
  friend class RootList;

  explicit SceneObject(std::string name);
  void DestroyNowImpl() override;

  static SceneObject& CloneImpl(const SceneObject& original, Transform* parent, bool keepWorldValues, CloneMap& map,
                                const Vector3* position = nullptr, const Quaternion* rotation = nullptr);
  static SceneObject& CopyTree(const SceneObject& original, CloneMap& map);
  // Links this root under `parent` (its last child) or at the end of the scene's roots (handle 0: the active
  // scene), then activates unless told not to.
  void Place(Transform* parent, int sceneHandle, bool activate = true);
  void Attach(std::unique_ptr<Component> component, bool refresh);
  void ReplaceTransform(std::unique_ptr<Transform> transform, bool keepLocalValues = true);
  // Recomputes the cached flag below this object and runs the component callbacks that follow.
  void UpdateActivation();
  // Sets the scene handle of this object and everything below it.
  void SetSceneBelow(int sceneHandle);
  // Hands a destroyed component to the end-of-frame graveyard.
  void Detach(Component& component);

  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  int layer_ = 0;
  int sceneHandle_ = 0;    // 0: detached
  size_t storeIndex_ = 0;  // slot in the engine's object store
  size_t rootSlot_ = 0;    // slot in its scene's roots, while it is a root
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

// --- Templates --------------------------------------------------------------------------------------------

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& result = *component;
  if constexpr (std::is_base_of_v<Transform, T>) {
    ReplaceTransform(std::move(component));
  } else {
    Attach(std::move(component), true);
  }
  return result;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsBeingDestroyed()) return t;
  return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsBeingDestroyed()) out.push_back(t);
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  GetComponents(out);
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (size_t i = 0; i < transform_->ChildCount(); ++i)
    if (T* found = transform_->GetChild(i).Owner().GetComponentInChildren<T>(includeInactive)) return found;
  return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents(out);
  for (size_t i = 0; i < transform_->ChildCount(); ++i)
    transform_->GetChild(i).Owner().GetComponentsInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren(out, includeInactive);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->Parent()) {
    const SceneObject& o = t->Owner();
    if (!includeInactive && !o.activeInHierarchy_) continue;
    if (T* found = o.GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::FindComponents(bool includeInactive) {
  std::vector<T*> out;
  VisitLoaded(includeInactive, [&out](SceneObject& o) {
    o.GetComponents(out);
    return true;
  });
  return out;
}

template <class T>
T* SceneObject::FindComponent(bool includeInactive) {
  T* found = nullptr;
  VisitLoaded(includeInactive, [&found](SceneObject& o) {
    found = o.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <class T>
T& SceneObject::Clone(const T& component, Transform* parent, bool keepWorldValues) {
  CloneMap map;
  CloneImpl(component.Owner(), parent, keepWorldValues, map);
  T* copy = map.Map(const_cast<T*>(&component));
  if (copy == &component) throw Exception::InvalidOperation("'" + component.ToString() + "' cannot be cloned.");
  return *copy;
}

}  // namespace Engine
