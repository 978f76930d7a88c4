/*
 * Keeps a tree of positions, rotations and scales. Values are stored relative to the parent, and
 * world values are worked out on each call by walking up the parents, so a change to a parent
 * shows at once in its descendants. A transform is listed either in its parent's children or,
 * without a parent, among the roots of its scene; SetParent moves it between these lists and sends
 * messages to the objects involved. Sibling order is the order in those lists.
 */
#include "engine/transform.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "engine/log.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"

namespace Engine {
namespace {

// A zero scale has no inverse; the 0 keeps the infinities and NaN of such a division out of stored
// positions and scales.
float SafeDivide(float a, float b) { return b != 0 ? a / b : 0; }
Vector3 SafeDivide(Vector3 a, Vector3 b) { return {SafeDivide(a.x, b.x), SafeDivide(a.y, b.y), SafeDivide(a.z, b.z)}; }

template <class T>
size_t IndexIn(const std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  return it != list.end() ? static_cast<size_t>(it - list.begin()) : 0;
}

template <class T>
void MoveWithin(std::vector<T*>& list, T* item, size_t index) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  list.erase(it);
  // The index counts after the removal: moving A in [A, B, C] to 1 gives [B, A, C], and an index
  // of 2 or more puts it last.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), item);
}

// The nearest component registered as "Canvas" at or above `from` (the interface layer's canvas); null
// when none.
const Component* CanvasAtOrAbove(const Transform* from) {
  for (const Transform* t = from; t != nullptr; t = t->Parent()) {
    const SceneObject& object = t->Owner();
    for (size_t i = 0; i < object.ComponentCount(); ++i)
      if (object.ComponentAt(i).TypeName() == "Canvas") return &object.ComponentAt(i);
  }
  return nullptr;
}

void Notify(Transform* transform, SceneObject::Spread spread, std::string_view message) {
  if (transform != nullptr) transform->Owner().Deliver(spread, message, {}, MessageReceiver::Optional);
}

}  // namespace

Transform::Transform() { SetPasses(FramePass::None); }

// The copy starts outside the hierarchy: taking over parent_ or children_ would make links the
// other side does not know.
Transform::Transform(const Transform& other)
    : Clonable<Transform>(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

// --- World values -----------------------------------------------------------------------------------------

Vector3 Transform::TransformPoint(Vector3 localPoint) const {
  // Scale, then rotate, then move, and on up through the parents. With no rotation, position 1 and
  // scale 2 take x = 3 to 7, and an unscaled parent at 10 takes that to 17.
  Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, localPoint);
  return parent_ != nullptr ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const {
  // Undoes TransformPoint from the outermost parent inwards: 17 becomes 7 in the parent's space,
  // then (7 - 1) / 2 = 3. An axis with scale 0 gives 0.
  Vector3 inParent = parent_ != nullptr ? parent_->InverseTransformPoint(worldPoint) : worldPoint;
  return SafeDivide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::Position() const {
  return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 position) {
  localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(position) : position;
}

Quaternion Transform::Rotation() const {
  return parent_ != nullptr ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
  localRotation_ = parent_ != nullptr ? Quaternion::Inverse(parent_->Rotation()) * rotation : rotation;
}

Vector3 Transform::LossyScale() const {
  // Multiplies per axis and ignores rotation, so under a rotated parent with uneven scale it is
  // approximate; LocalToWorldMatrix keeps the shear.
  return parent_ != nullptr ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ != nullptr ? parent_->LocalToWorldMatrix() * local : local;
}

void Transform::RotateAround(Vector3 worldPoint, Vector3 worldAxis, float degrees) {
  Quaternion turn = Quaternion::AngleAxis(degrees, worldAxis);
  SetPosition(worldPoint + turn * (Position() - worldPoint));
  SetRotation(turn * Rotation());
}

// --- Hierarchy --------------------------------------------------------------------------------------------

void Transform::Unlink() {
  // Afterwards the transform is in neither list, so a caller that keeps the object must link it
  // again.
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    return;
  }
  SceneObject& self = Owner();
  if (SceneManager::Record* record = EngineState::Get().scenes.FindRecord(self.sceneHandle_)) {
    record->roots.Remove(self);
  }
}

void Transform::SetParent(Transform* parent, bool keepWorldValues) {
  if (parent == parent_) return;
  SceneObject& self = Owner();
  if (self.IsBeingDestroyed() || (parent != nullptr && parent->Owner().IsBeingDestroyed())) {
    Debug::LogError("'" + std::string(self.Name()) + "' cannot change parent: it or the new parent is being destroyed.",
                    &self);
    return;
  }
  if (parent != nullptr && parent->IsChildOf(*this)) {
    Debug::LogError("'" + std::string(self.Name()) + "' cannot become a child of itself or of its descendant '" +
                        std::string(parent->Owner().Name()) + "'.",
                    &self);
    return;
  }
  // The engine's hierarchy messages, to the components of the moved objects and of both parents.
  Transform* previousParent = parent_;
  const Component* previousCanvas = CanvasAtOrAbove(previousParent);
  Notify(this, SceneObject::Spread::Down, "OnBeforeTransformParentChanged");
  // A receiver may have moved or destroyed either object meanwhile.
  if (parent == parent_ || self.IsBeingDestroyed() || (parent != nullptr && parent->Owner().IsBeingDestroyed())) return;
  // World values depend on the old parents, so they are read before Unlink.
  const Vector3 position = Position();
  const Quaternion rotation = Rotation();
  const Vector3 scale = LossyScale();
  const int previousScene = self.sceneHandle_;
  Unlink();
  if (parent != nullptr) {
    parent_ = parent;
    parent->children_.push_back(this);
    if (parent->Owner().sceneHandle_ != previousScene) self.SetSceneBelow(parent->Owner().sceneHandle_);
  } else if (SceneManager::Record* record = EngineState::Get().scenes.FindRecord(previousScene)) {
    record->roots.PushBack(self);  // a root stays in the scene it was in
  }
  if (keepWorldValues) {
    // These setters work through parent_, which is the new parent by now. World scale 6 under a
    // parent of scale 3 becomes local 2. Without keepWorldValues the local values stay, so the
    // world values follow from the new parent.
    SetPosition(position);
    SetRotation(rotation);
    localScale_ = parent_ != nullptr ? SafeDivide(scale, parent_->LossyScale()) : scale;
  }
  self.UpdateActivation();
  // The messages below can destroy either parent, so both are held as references that are looked
  // up again before use.
  const ObjectRef<SceneObject> oldParent(previousParent != nullptr ? &previousParent->Owner() : nullptr);
  const ObjectRef<SceneObject> newParent(parent_ != nullptr ? &parent_->Owner() : nullptr);
  // Compares the nearest canvases by identity, so a move within one canvas sends no
  // OnCanvasHierarchyChanged.
  const bool canvasChanged = CanvasAtOrAbove(parent_) != previousCanvas;
  Notify(this, SceneObject::Spread::Down, "OnTransformParentChanged");
  if (SceneObject* o = oldParent.Get())
    Notify(&o->GetTransform(), SceneObject::Spread::Self, "OnTransformChildrenChanged");
  if (SceneObject* o = newParent.Get())
    Notify(&o->GetTransform(), SceneObject::Spread::Self, "OnTransformChildrenChanged");
  if (canvasChanged && !self.IsBeingDestroyed()) Notify(this, SceneObject::Spread::Down, "OnCanvasHierarchyChanged");
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return *t;
}

size_t Transform::SiblingIndex() const {
  if (parent_ != nullptr) return IndexIn(parent_->children_, this);
  const SceneObject& self = Owner();
  if (const SceneManager::Record* record = EngineState::Get().scenes.FindRecord(self.sceneHandle_))
    return record->roots.IndexOf(self);
  return 0;
}

void Transform::SetSiblingIndex(size_t index) {
  if (parent_ != nullptr) {
    MoveWithin(parent_->children_, this, index);
  } else if (SceneManager::Record* record = EngineState::Get().scenes.FindRecord(Owner().sceneHandle_)) {
    record->roots.MoveTo(Owner(), index);
  }
}

// For a child, MoveWithin cuts this largest size_t down to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<size_t>(-1)); }

// A transform counts as a child of itself, which SetParent relies on to refuse it as its own
// parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts are skipped, so "/a//b" finds the same as "a/b".
    if (part.empty()) continue;
    const Transform* next = nullptr;
    // The first child with the name is taken and not reconsidered: if two are called a and only
    // the second has a child b, "a/b" gives null.
    for (const Transform* child : current->children_)
      if (!child->Owner().IsBeingDestroyed() && child->Owner().Name() == part) {
        next = child;
        break;
      }
    if (next == nullptr) return nullptr;
    current = next;
  }
  // An empty path, or one of slashes alone, names nothing and gives null rather than this
  // transform.
  return current == this ? nullptr : const_cast<Transform*>(current);
}

}  // namespace Engine
