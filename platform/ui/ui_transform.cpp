/*
 * Computes rectangles from anchors, pivot and size, and converts between screen and local points.
 * Sizes are not cached: GetRect climbs the chain of UiTransform parents on each call, so a change
 * above shows at once below. Local positions are stored, however, and would go stale, so the
 * setters for anchors, pivot and size go through Reshape, which realigns the subtree and then
 * tells its objects.
 */
#include "ui/ui_transform.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/scene_object.h"
#include "ui/graphic.h"

namespace Engine::UI {
namespace {

// Stops at a child of another transform kind: UiTransforms below it see an empty parent rect, so a
// change here does not alter their layout.
void CollectAnchored(UiTransform& t, std::vector<std::pair<UiTransform*, Vector2>>& out) {
  out.emplace_back(&t, t.AnchoredPosition());
  for (size_t i = 0; i < t.ChildCount(); ++i)
    if (auto* child = dynamic_cast<UiTransform*>(&t.GetChild(i))) CollectAnchored(*child, out);
}

}  // namespace

template <class F>
void UiTransform::Reshape(F&& change) {
  // Saved before the change because an anchored position is derived from the very values that are
  // about to change. In a centred parent 200 wide, moving both x anchors from 0.5 to 1 shifts the
  // reference from 0 to 100, so an anchored x of 10 turns local x 10 into 110.
  std::vector<std::pair<UiTransform*, Vector2>> kept;
  CollectAnchored(*this, kept);
  change();
  // Pre-order: each parent has its final rect before its children are placed in it.
  for (auto& [t, anchored] : kept) t->SetAnchoredPosition(anchored);
  // A second pass, so that receivers of the message find the whole subtree already in place.
  for (auto& [t, anchored] : kept) {
    SceneObject& o = t->Owner();
    for (size_t i = 0; i < o.ComponentCount(); ++i)
      if (auto* g = dynamic_cast<Graphic*>(&o.ComponentAt(i))) g->SetVerticesDirty();
    o.SendMessage("OnRectTransformDimensionsChange", MessageReceiver::Optional);
  }
}

void UiTransform::SetAnchorMin(Vector2 anchor) {
  Reshape([&] { anchorMin_ = anchor; });
}
void UiTransform::SetAnchorMax(Vector2 anchor) {
  Reshape([&] { anchorMax_ = anchor; });
}
void UiTransform::SetAnchors(Vector2 min, Vector2 max) {
  Reshape([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void UiTransform::SetPivot(Vector2 pivot) {
  Reshape([&] { pivot_ = pivot; });
}
void UiTransform::SetSizeDelta(Vector2 sizeDelta) {
  Reshape([&] { sizeDelta_ = sizeDelta; });
}

UiTransform* UiTransform::ParentRect() const { return dynamic_cast<UiTransform*>(Parent()); }

Vector2 UiTransform::AnchorReference() const {
  const UiTransform* parent = ParentRect();
  // With no parent rect the reference is zero, and anchored and local x and y coincide.
  if (parent == nullptr) return {};
  const Rect pr = parent->GetRect();
  return pr.Position() + Vector2::Scale(pr.Size(), anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_));
}

Vector2 UiTransform::AnchoredPosition() const {
  const Vector3 local = LocalPosition();
  return Vector2(local.x, local.y) - AnchorReference();
}

void UiTransform::SetAnchoredPosition(Vector2 position) {
  const Vector2 p = AnchorReference() + position;
  SetLocalPosition({p.x, p.y, LocalPosition().z});
}

Rect UiTransform::GetRect() const {
  const UiTransform* parent = ParentRect();
  const Vector2 parentSize = parent != nullptr ? parent->GetRect().Size() : Vector2();
  // With a parent 200 wide, anchors 0 to 1 and a sizeDelta of -20, the width is 180; a pivot of
  // 0.5 then puts x from -90 to 90.
  const Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
  return Rect(-Vector2::Scale(pivot_, size), size);
}

void UiTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
  const Rect r = GetRect();
  corners[0] = TransformPoint({r.XMin(), r.YMin(), 0});
  corners[1] = TransformPoint({r.XMin(), r.YMax(), 0});
  corners[2] = TransformPoint({r.XMax(), r.YMax(), 0});
  corners[3] = TransformPoint({r.XMax(), r.YMin(), 0});
}

Vector3 UiTransform::WorldCenter() const {
  const Vector2 c = GetRect().Center();
  return TransformPoint({c.x, c.y, 0});
}

bool UiTransform::ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const {
  // The view looks along +z; intersect that ray with the plane of the rect.
  const Vector3 normal = Rotation() * Vector3::Back();
  const float facing = normal.z;
  // Avoids dividing by almost zero below; `local` is not written in this case.
  if (std::fabs(facing) < 1e-6f) return false;
  const Vector3 origin(screenPoint.x, screenPoint.y, 0);
  // Solves for the depth at which the ray meets the plane; the normal's sign cancels out. An
  // unrotated rect at z 5 gives t = 5.
  const float t = Vector3::Dot(Position() - origin, normal) / facing;
  const Vector3 p = InverseTransformPoint({origin.x, origin.y, origin.z + t});
  local = {p.x, p.y};
  return true;
}

bool UiTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  Vector2 local;
  return ScreenPointToLocal(screenPoint, local) && GetRect().Contains(local);
}

UiTransform* UiTransformOf(const SceneObject& object) { return dynamic_cast<UiTransform*>(&object.GetTransform()); }

namespace {
SceneObject& Prepare(SceneObject& o, Transform* parent) {
  UiTransform& t = o.AddComponent<UiTransform>();
  // The parent comes first because the anchored position is measured against its rect. With the
  // default anchors, zero then centres the object in its parent.
  if (parent != nullptr) t.SetParent(parent, false);
  t.SetAnchoredPosition({});
  return o;
}
}  // namespace

SceneObject& CreateUiObject(std::string name, Transform* parent) {
  return Prepare(SceneObject::Create(std::move(name)), parent);
}

SceneObject& CreateDetachedUiObject(std::string name, Transform* parent) {
  return Prepare(SceneObject::CreateDetached(std::move(name)), parent);
}

}  // namespace Engine::UI
