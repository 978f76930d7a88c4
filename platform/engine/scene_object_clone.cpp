// Cloning a hierarchy: copy objects and components detached, remap references, then place and wake.

#include "engine/engine_state.h"
#include "engine/guarded_call.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace Engine {

// Builds a detached copy that cannot wake yet: its handle is 0 and Attach is told not to refresh.
// What gets copied is entered in `map` for the later remapping.
SceneObject& SceneObject::CopyTree(const SceneObject& original, CloneMap& map) {
  SceneObject& copy = CreateDetached(original.name_);
  copy.activeSelf_ = original.activeSelf_;
  copy.layer_ = original.layer_;
  map.Add(original, copy);

  // The transform copies itself (a derived transform keeps its own data); the hierarchy is linked below.
  std::unique_ptr<Component> transform = original.transform_->Clone();
  if (auto* t = dynamic_cast<Transform*>(transform.get())) {
    (void)transform.release();  // ownership moves to the typed pointer
    // False keeps the values the cloned transform brought; true would overwrite them with those of
    // the fresh one from CreateDetached.
    copy.ReplaceTransform(std::unique_ptr<Transform>(t), false);
  }
  // Mapped only after the replacement, or the entry would lead to the retired transform.
  map.Add(*original.transform_, *copy.transform_);

  for (size_t i = 1; i < original.components_.size(); ++i) {
    const Component& c = *original.components_[i];
    if (c.IsBeingDestroyed()) continue;
    std::unique_ptr<Component> duplicate = c.Clone();
    if (!duplicate) {
      Debug::LogError("'" + c.ToString() + "' cannot be cloned; the copy of '" + original.name_ + "' goes without it.",
                      &c);
      // Without a map entry, Clone(const T&) gets its own component back from the map and throws.
      continue;
    }
    Component& added = *duplicate;
    copy.Attach(std::move(duplicate), false);
    map.Add(c, added);
  }

  for (const Transform* child : original.transform_->children_) {
    if (child->Owner().IsBeingDestroyed()) continue;
    SceneObject& childCopy = CopyTree(child->Owner(), map);
    // Linked by hand, since both sides are detached and there is no scene handle or activity to
    // pass down.
    childCopy.transform_->parent_ = copy.transform_;
    copy.transform_->children_.push_back(childCopy.transform_);
  }
  return copy;
}

SceneObject& SceneObject::CloneImpl(const SceneObject& original, Transform* parent, bool keepWorldValues, CloneMap& map,
                                    const Vector3* position, const Quaternion* rotation) {
  // Both checks come before CopyTree, so a refusal leaves no half-made copy behind.
  if (original.IsBeingDestroyed())
    throw Exception::InvalidOperation("'" + original.name_ + "' cannot be cloned: it is being destroyed.");
  if (parent != nullptr && parent->Owner().IsBeingDestroyed())
    throw Exception::InvalidOperation("A clone cannot be placed under '" + std::string(parent->Owner().Name()) +
                                      "': it is being destroyed.");
  SceneObject& root = CopyTree(original, map);
  root.name_ += "(Clone)";

  // Remapping needs its own pass: a component may refer to an object that is copied after it, so
  // the map must be complete first.
  struct Remapper {
    const CloneMap& map;
    void Walk(SceneObject& o) const {
      for (auto& c : o.components_) {
        Component* component = c.get();
        GuardedCall(component, [&] { component->RemapReferences(map); });
      }
      for (Transform* child : o.transform_->children_) Walk(child->Owner());
    }
  } remapper{map};
  remapper.Walk(root);

  // Linked first, so world values can be set relative to where it ends up; woken last, with its final values.
  const Transform& from = *original.transform_;
  Transform& to = *root.transform_;
  const Vector3 worldPosition = from.Position();
  const Quaternion worldRotation = from.Rotation();
  const Vector3 worldScale = from.LossyScale();
  root.Place(parent, 0, false);
  // Position and rotation come as a pair; only the first is tested, so a caller must pass both or
  // neither.
  if (position != nullptr) {
    to.SetPosition(*position);
    to.SetRotation(*rotation);
  } else if (parent == nullptr || keepWorldValues) {
    to.SetPosition(worldPosition);
    to.SetRotation(worldRotation);
    if (parent != nullptr) {
      // Divides out the parent's scale: world scale 6 under a parent of 3 gives local 2. A zero
      // parent axis gives 0 instead of a division by zero.
      const Vector3 p = parent->LossyScale();
      to.SetLocalScale(
          {p.x != 0 ? worldScale.x / p.x : 0, p.y != 0 ? worldScale.y / p.y : 0, p.z != 0 ? worldScale.z / p.z : 0});
    }
  }
  root.UpdateActivation();
  return root;
}

SceneObject& SceneObject::Clone(const SceneObject& original, Transform* parent, bool keepWorldValues) {
  CloneMap map;
  return CloneImpl(original, parent, keepWorldValues, map);
}

SceneObject& SceneObject::Clone(const SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  CloneMap map;
  // The given position takes precedence in CloneImpl, so false has no effect here.
  return CloneImpl(original, parent, false, map, &position, &rotation);
}

}  // namespace Engine
