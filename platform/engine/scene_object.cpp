/*
 * Keeps the tree of objects, their cached activity flags and their component lists in step, and
 * runs the component callbacks that follow from a change. An object is built detached and joins a
 * scene when Place links it to a parent or a root list and UpdateActivation works out its flag.
 * Activation, destruction and messages list their targets first and only then call out, so a
 * callback may change the tree meanwhile. The engine state owns the objects while the transforms
 * link them by plain pointers, so what is destroyed must be unlinked here before it goes to the
 * loop's Bury.
 */
#include "engine/scene_object.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/engine_state.h"
#include "engine/guarded_call.h"
#include "engine/log.h"
#include "engine/message_delivery.h"
#include "engine/pass_changes.h"
#include "engine/scratch.h"

namespace Engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Newest first, the transform last: a component's destructor may still look at the transform.
  while (!components_.empty()) components_.pop_back();
}

// --- Creation and lookup ----------------------------------------------------------------------------------

SceneObject& SceneObject::CreateDetached(std::string name) {
  // The constructor is private and std::make_unique cannot reach it, hence the plain new.
  std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
  SceneObject& result = *object;
  auto transform = std::make_unique<Transform>();
  transform->owner_ = &result;
  result.transform_ = transform.get();
  // Slot 0 belongs to the transform for the object's whole life: loops meant for the other
  // components start at 1, and ReplaceTransform swaps this slot in place.
  result.components_.push_back(std::move(transform));
  EngineState::Get().Own(std::move(object));
  return result;
}

SceneObject& SceneObject::Create(std::string name) {
  SceneObject& object = CreateDetached(std::move(name));
  object.Place(nullptr, 0);
  return object;
}

void SceneObject::VisitLoaded(bool includeInactive, const std::function<bool(SceneObject&)>& visit) {
  SceneManager& scenes = EngineState::Get().scenes;
  // Pre-order by an explicit walk; `visit` returning false ends everything.
  struct Walker {
    bool includeInactive;
    const std::function<bool(SceneObject&)>& visit;
    bool Walk(SceneObject& o) const {
      // A skipped object hides its whole subtree but returns true, because false would end the
      // walk over all scenes. Nothing active is missed: below an inactive object no flag can be
      // set.
      if (o.IsBeingDestroyed() || (!includeInactive && !o.activeInHierarchy_)) return true;
      if (!visit(o)) return false;
      // The child count is asked again on each round, since `visit` may change the children.
      for (size_t i = 0; i < o.transform_->ChildCount(); ++i)
        if (!Walk(o.transform_->GetChild(i).Owner())) return false;
      return true;
    }
  } walker{includeInactive, visit};
  auto walkRecord = [&](SceneManager::Record& record) {
    return record.roots.Walk([&](SceneObject& root) { return walker.Walk(root); });
  };
  for (const auto& record : scenes.loaded_)
    if (!walkRecord(*record)) return;
  walkRecord(*scenes.kept_);
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    SceneObject* found = nullptr;
    VisitLoaded(false, [&](SceneObject& o) {
      if (o.name_ == nameOrPath) found = &o;
      return found == nullptr;
    });
    return found;
  }
  // A path: the first part names a root, the rest walks down by child names.
  std::string_view path = nameOrPath;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // "/Root/Arm/Hand" loses its leading slash, then splits into root name "Root" and rest
  // "Arm/Hand". "/Root" has no further slash, so the rest is empty and only a root can match,
  // whereas plain "Root" matches at any depth.
  slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  SceneManager& scenes = EngineState::Get().scenes;
  auto search = [&](SceneManager::Record& record) -> SceneObject* {
    SceneObject* found = nullptr;
    record.roots.Walk([&](SceneObject& root) {
      // Returning true moves on to the next root. Roots may share a name, so one that lacks the
      // rest of the path must not end the search.
      if (root.name_ != rootName || !root.activeInHierarchy_ || root.IsBeingDestroyed()) return true;
      if (rest.empty()) {
        found = &root;
      } else if (Transform* t = root.transform_->Find(rest); t != nullptr && t->Owner().activeInHierarchy_) {
        // Testing the target alone is enough, as its flag already takes in every ancestor's.
        found = &t->Owner();
      }
      return found == nullptr;
    });
    return found;
  };
  for (const auto& record : scenes.loaded_)
    if (SceneObject* o = search(*record)) return o;
  return search(*scenes.kept_);
}

// --- State ------------------------------------------------------------------------------------------------

void SceneObject::SetActive(bool active) {
  // A change under an inactive parent is still stored: UpdateActivation then finds the same
  // hierarchy flag and stops, and the stored value counts once the parent becomes active.
  if (activeSelf_ == active || life_ != Life::Alive) return;
  activeSelf_ = active;
  UpdateActivation();
}

void SceneObject::UpdateActivation() {
  ScratchVector<Component*> changed;
  struct Collector {
    std::vector<Component*>& out;
    void Walk(SceneObject& o) const {
      const Transform* parent = o.transform_->Parent();
      // The parent's cached flag is read, not recomputed, so parents must be settled before their
      // children, which the pre-order walk ensures. Handle 0, a detached object, gives false
      // whatever activeSelf_ says.
      const bool now = o.activeSelf_ && o.sceneHandle_ != 0 && o.life_ == Life::Alive &&
                       (parent == nullptr || parent->Owner().activeInHierarchy_);
      if (now == o.activeInHierarchy_) return;  // nothing below changes either
      o.activeInHierarchy_ = now;
      EngineState::Get().objects.SetActive(o.Id(), now);
      PassChanges::Note();
      // Starting at 1 leaves out the transform, which gets no Refresh.
      for (size_t i = 1; i < o.components_.size(); ++i) out.push_back(o.components_[i].get());
      for (Transform* child : o.transform_->children_) Walk(child->Owner());
    }
  } collector{*changed};
  collector.Walk(*this);
  // Callbacks come after every flag is right, so they see a consistent hierarchy; each Refresh re-reads the
  // state, so changes made by earlier callbacks are honoured.
  for (Component* c : *changed) c->Refresh();
}

// There is no early stop as in UpdateActivation: inactive objects need the right handle too, since
// it selects the scene record when a root is removed.
void SceneObject::SetSceneBelow(int sceneHandle) {
  sceneHandle_ = sceneHandle;
  for (Transform* child : transform_->children_) child->Owner().SetSceneBelow(sceneHandle);
}

// Only adds links. The object must not be linked elsewhere, because nothing here takes it out of
// an old parent or root list.
void SceneObject::Place(Transform* parent, int sceneHandle, bool activate) {
  if (parent != nullptr) {
    transform_->parent_ = parent;
    parent->children_.push_back(transform_);
    // With a parent, the `sceneHandle` argument is ignored. Under a detached parent the whole
    // subtree gets handle 0 and so stays inactive.
    SetSceneBelow(parent->Owner().sceneHandle_);
  } else {
    SceneManager& scenes = EngineState::Get().scenes;
    if (sceneHandle == 0) sceneHandle = scenes.active_;
    RootList* roots = scenes.RootsOf(sceneHandle);
    if (roots == nullptr) {
      sceneHandle = scenes.kept_->handle;  // no scene at all (only while a single load swaps scenes)
      roots = &scenes.kept_->roots;
    }
    roots->PushBack(*this);
    // Uses the handle as settled above, so it names the record whose list now holds the object;
    // DestroyNowImpl looks that record up again to remove it.
    SetSceneBelow(sceneHandle);
  }
  // Must follow SetSceneBelow, because the flag depends on the scene handle.
  if (activate) UpdateActivation();
}

// --- Components -------------------------------------------------------------------------------------------

void SceneObject::Attach(std::unique_ptr<Component> component, bool refresh) {
  // All checks come before the first change, so a throw leaves the component list as it was.
  if (!component) throw Exception::Argument("AddComponent was given no component.");
  if (life_ != Life::Alive)
    throw Exception::InvalidOperation("A component cannot be added to '" + name_ + "': it is being destroyed.");
  if (component->owner_ != nullptr) throw Exception::InvalidOperation("The component is attached already.");
  component->owner_ = this;
  Component& added = *component;
  components_.push_back(std::move(component));
  // Refresh runs last, when owner and list are complete. CopyTree passes false, so that copies do
  // not wake before their references are remapped.
  if (refresh) added.Refresh();
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component& added = *component;
  // A transform takes over slot 0 instead of being appended, otherwise the object would hold two.
  if (auto* transform = dynamic_cast<Transform*>(component.get())) {
    (void)component.release();  // ownership moves to the typed pointer
    ReplaceTransform(std::unique_ptr<Transform>(transform));
  } else {
    Attach(std::move(component), true);
  }
  return added;
}

Component* SceneObject::AddComponent(std::string_view typeName) {
  const ComponentRegistry::Entry* entry = EngineState::Get().registry.Find(typeName);
  if (entry == nullptr) {
    Debug::LogError("AddComponent: no component type is registered as '" + std::string(typeName) + "'.", this);
    return nullptr;
  }
  return &AddComponent(entry->make());
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
  // The first match in attach order wins. Components being destroyed can still be in the list and
  // are passed over.
  for (const auto& c : components_)
    if (!c->IsBeingDestroyed() && c->TypeName() == typeName) return c.get();
  return nullptr;
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> replacement, bool keepLocalValues) {
  if (life_ != Life::Alive)
    throw Exception::InvalidOperation("The transform of '" + name_ + "' cannot change: it is being destroyed.");
  Transform& old = *transform_;
  Transform& now = *replacement;
  if (keepLocalValues) {
    now.localPosition_ = old.localPosition_;
    now.localRotation_ = old.localRotation_;
    now.localScale_ = old.localScale_;
  }
  now.owner_ = this;
  now.parent_ = old.parent_;
  now.children_ = std::move(old.children_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly; the retired
  // transform must not refer to children that now belong to `now`.
  old.children_.clear();
  for (Transform* child : now.children_) child->parent_ = &now;
  // Overwriting the pointer keeps the sibling order: [A, old, B] becomes [A, now, B]. A root needs
  // no such step, since root lists hold objects, not transforms.
  if (now.parent_ != nullptr) std::replace(now.parent_->children_.begin(), now.parent_->children_.end(), &old, &now);
  old.parent_ = nullptr;
  transform_ = &now;
  // Moved out before the slot is overwritten; assigning straight over it would delete `old`, which
  // is still used below.
  std::unique_ptr<Component> retired = std::move(components_[0]);
  components_[0] = std::move(replacement);
  old.life_ = Life::Destroying;
  old.MarkDestroyed();
  EngineState::Get().loop.Bury(std::move(retired));
}

void SceneObject::Detach(Component& component) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& c) { return c.get() == &component; });
  if (it == components_.end()) return;
  // Ownership is taken before the erase, which would otherwise delete the component at once. A
  // component not in the list is ignored above.
  std::unique_ptr<Component> owned = std::move(*it);
  components_.erase(it);
  EngineState::Get().loop.Bury(std::move(owned));
}

// --- Destruction ------------------------------------------------------------------------------------------

void SceneObject::DestroyNowImpl() {
  // Works in passes over the whole subtree, not object by object: each OnDisabled has run before
  // the first OnDestroyed, and this method leaves the tree linked during both.
  EngineState& state = EngineState::Get();
  ScratchVector<SceneObject*> doomed;
  struct Collector {
    std::vector<SceneObject*>& out;
    void Walk(SceneObject& o) const {
      if (o.life_ != Life::Alive) return;  // a destruction already under way takes care of it
      o.life_ = Life::Destroying;
      out.push_back(&o);
      for (Transform* child : o.transform_->children_) Walk(child->Owner());
    }
  } collector{*doomed};
  collector.Walk(*this);

  // Every component is marked first, so callbacks cannot destroy one twice; then all disable, then all learn
  // of their destruction.
  for (SceneObject* o : *doomed)
    for (auto& c : o->components_) c->life_ = Life::Destroying;
  PassChanges::Note();
  for (SceneObject* o : *doomed) {
    for (size_t i = 1; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // A component that is not live gets no OnDisabled. The flag is cleared before the call, so
      // it is already off when the callback runs.
      if (!c->live_) continue;
      c->live_ = false;
      state.loop.ComponentIdle(*c);
      GuardedCall(c, [c] { c->OnDisabled(); });
    }
  }
  for (SceneObject* o : *doomed) {
    for (size_t i = 1; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // OnDestroyed goes only to components that have woken. One that never woke goes without it,
      // yet its routines and invokes are still cancelled.
      if (c->awoken_) GuardedCall(c, [c] { c->OnDestroyed(); });
      c->StopAllRoutines();
      c->CancelInvoke();
    }
  }

  // Unlink the top object; the rest goes with it.
  if (Transform* parent = transform_->parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), transform_), siblings.end());
    transform_->parent_ = nullptr;
  } else if (SceneManager::Record* record = state.scenes.FindRecord(sceneHandle_)) {
    record->roots.Remove(*this);
  }

  for (SceneObject* o : *doomed) {
    o->activeInHierarchy_ = false;  // the id table forgets the slot's activity when the object leaves it
    for (auto& c : o->components_) c->MarkDestroyed();
    o->MarkDestroyed();
  }
  // A separate last loop, so nothing is buried until the whole subtree is unlinked and marked.
  for (SceneObject* o : *doomed) state.loop.Bury(state.Disown(*o));
}

// --- Messages ---------------------------------------------------------------------------------------------

bool SceneObject::Deliver(Spread spread, std::string_view method, MessageArgs args, MessageReceiver receiver) {
  ScratchVector<Component*> targets;
  auto addOwn = [&](const SceneObject& o) {
    if (!o.activeInHierarchy_) return;
    // Starts at slot 0, so unlike the activation loops it includes the transform.
    for (const auto& c : o.components_) targets->push_back(c.get());
  };
  switch (spread) {
    case Spread::Self: addOwn(*this); break;
    case Spread::Up:
      // An inactive object adds nothing, but the climb goes on: from an inactive child the message
      // still reaches an active parent. The downward walk can stop instead, as nothing below an
      // inactive object is active.
      for (const Transform* t = transform_; t != nullptr; t = t->parent_) addOwn(t->Owner());
      break;
    case Spread::Down: {
      struct Collector {
        const decltype(addOwn)& add;
        void Walk(const SceneObject& o) const {
          if (!o.activeInHierarchy_) return;
          add(o);
          for (const Transform* child : o.transform_->children_) Walk(child->Owner());
        }
      } collector{addOwn};
      collector.Walk(*this);
      break;
    }
  }
  const bool handled = DeliverMessage(*targets, method, args);
  // A missing receiver is only logged; the caller still gets false.
  if (!handled && receiver == MessageReceiver::Required)
    Debug::LogError("SendMessage " + std::string(method) + " has no receiver!", this);
  return handled;
}

bool SceneObject::SendMessage(std::string_view method, MessageReceiver receiver) {
  return Deliver(Spread::Self, method, {}, receiver);
}
bool SceneObject::SendMessage(std::string_view method, const std::any& arg, MessageReceiver receiver) {
  // A single argument travels as a list of one, while the overload without an argument passes an
  // empty list.
  return Deliver(Spread::Self, method, MessageArgs(&arg, 1), receiver);
}
bool SceneObject::SendMessageUp(std::string_view method, MessageReceiver receiver) {
  return Deliver(Spread::Up, method, {}, receiver);
}
bool SceneObject::SendMessageUp(std::string_view method, const std::any& arg, MessageReceiver receiver) {
  return Deliver(Spread::Up, method, MessageArgs(&arg, 1), receiver);
}
bool SceneObject::SendMessageDown(std::string_view method, MessageReceiver receiver) {
  return Deliver(Spread::Down, method, {}, receiver);
}
bool SceneObject::SendMessageDown(std::string_view method, const std::any& arg, MessageReceiver receiver) {
  return Deliver(Spread::Down, method, MessageArgs(&arg, 1), receiver);
}

}  // namespace Engine
