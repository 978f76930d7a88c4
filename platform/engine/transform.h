#pragma once
// Transform: the position of a scene object in its hierarchy and in space. Every scene object has exactly
// one, at component index 0; it cannot be removed, only replaced by a derived transform (a later layer's
// rect transform) through SceneObject::AddComponent<Derived>().
//
// Contents: local values · world values · hierarchy (parent, children in sibling order) · lookups.
// World values are worked out from the parent chain on each read (O(depth)). A transform gets no
// life-cycle callbacks and joins no frame pass; it does receive messages sent to its object.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/matrix4x4.h"
#include "engine/quaternion.h"
#include "engine/vector3.h"

namespace Engine {

class Transform : public Clonable<Transform> {
 public:
  Transform();

  // A transform answers no message (a kind of transform that does says so here too).
  MessageBatchEntry BatchEntryFor(MessageRequest&) override { return {.ignores = true, .remember = true}; }

  // --- Local values (relative to the parent) -----------------------------------------------------------
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 position) { localPosition_ = position; }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion rotation) { localRotation_ = rotation; }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale) { localScale_ = scale; }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }

  // --- World values ------------------------------------------------------------------------------------
  Vector3 Position() const;
  void SetPosition(Vector3 position);
  Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  // The product of the scales up the chain (exact without rotated non-uniform scales).
  Vector3 LossyScale() const;
  Matrix4x4 LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

  Vector3 TransformPoint(Vector3 localPoint) const;
  Vector3 InverseTransformPoint(Vector3 worldPoint) const;
  Vector3 TransformDirection(Vector3 localDirection) const { return Rotation() * localDirection; }
  Vector3 InverseTransformDirection(Vector3 worldDirection) const {
    return Quaternion::Inverse(Rotation()) * worldDirection;
  }
  void Translate(Vector3 localOffset) { localPosition_ += localRotation_ * localOffset; }
  // Rotates about the own axes by Euler angles in degrees.
  void Rotate(Vector3 degrees) { localRotation_ = localRotation_ * Quaternion::Euler(degrees); }
  // Turns position and rotation by `degrees` about the world axis through `worldPoint`.
  void RotateAround(Vector3 worldPoint, Vector3 worldAxis, float degrees);

  // --- Hierarchy ---------------------------------------------------------------------------------------
  Transform* Parent() const { return parent_; }
  // Moves under `parent` (null: to the root of the object's scene) as its last child. With
  // `keepWorldValues` the world position, rotation and scale stay as they were, else the local ones do.
  // Refused with an error when parent is this transform or below it, or when either is being destroyed.
  void SetParent(Transform* parent, bool keepWorldValues = true);
  Transform& Root();
  size_t ChildCount() const { return children_.size(); }
  // @warning index must be below ChildCount().
  Transform& GetChild(size_t index) const { return *children_[index]; }
  // Position among its siblings (the scene's roots for a root).
  size_t SiblingIndex() const;
  void SetSiblingIndex(size_t index);  // clamped to the last position
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  // A descendant by path of child names ("Panel/Button"), inactive ones included; null when missing.
  Transform* Find(std::string_view path) const;

 protected:
  Transform(const Transform& other);  // copies the local values, not the hierarchy

 private:
  friend class SceneObject;
  template <class, class>
  friend class Clonable;

  // Takes this transform out of its parent's children or its scene's roots.
  void Unlink();

  Vector3 localPosition_;
  Quaternion localRotation_ = Quaternion::Identity();
  Vector3 localScale_ = Vector3::One();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace Engine
