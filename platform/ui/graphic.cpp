/*
 * Keeps dirty flags for a drawable component and turns them into a finished mesh during the
 * PreRender stage. Setters only mark and notify; the rebuild clears each flag and runs the virtual
 * fill step, then the object's mesh modifiers. Hit tests read the live transform and filters, not
 * the mesh, so they don't depend on a rebuild.
 */
#include "ui/graphic.h"

#include "engine/scene_object.h"
#include "ui/canvas.h"
#include "ui/mesh_modifier.h"
#include "ui/raycast_filter.h"
#include "ui/ui_transform.h"

namespace Engine::UI {
// Dirty flags, mesh, build count and listeners are left at their defaults, so a copy starts fully
// dirty and notifies nobody registered on the source.
Graphic::Graphic(const Graphic& other)
    : Component(other),
      color_(other.color_),
      material_(other.material_),
      raycastTarget_(other.raycastTarget_),
      crossFade_(other.crossFade_) {}

void Graphic::SetColor(Color color) {
  // An unchanged colour returns early, so setting it every frame costs no geometry rebuild.
  if (ExactlyEqual(Vector4(color), Vector4(color_))) return;
  color_ = color;
  SetVerticesDirty();
}

void Graphic::SetMaterial(std::string material) {
  if (material == material_) return;
  material_ = std::move(material);
  SetMaterialDirty();
}

void Graphic::SetAllDirty() {
  SetLayoutDirty();
  SetVerticesDirty();
  SetMaterialDirty();
}

void Graphic::SetLayoutDirty() { layoutDirty_ = true; }

void Graphic::SetVerticesDirty() {
  verticesDirty_ = true;
  // A callback may change the graphic and land here again. The flag above is already set, so the
  // mark is kept while the nested call skips the callbacks instead of recursing.
  if (notifyingVertices_) return;
  notifyingVertices_ = true;
  dirtyVertices_.Invoke();
  notifyingVertices_ = false;
}

void Graphic::SetMaterialDirty() {
  materialDirty_ = true;
  if (notifyingMaterial_) return;
  notifyingMaterial_ = true;
  dirtyMaterial_.Invoke();
  notifyingMaterial_ = false;
}

void Graphic::Rebuild() {
  for (CanvasUpdate stage : {CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout,
                             CanvasUpdate::PreRender, CanvasUpdate::LatePreRender})
    Rebuild(stage);
  LayoutComplete();
  GraphicUpdateComplete();
}

void Graphic::Rebuild(CanvasUpdate stage) {
  if (stage == CanvasUpdate::Layout) layoutDirty_ = false;
  if (stage != CanvasUpdate::PreRender) return;
  if (verticesDirty_) UpdateGeometry();
  if (materialDirty_) UpdateMaterial();
}

void Graphic::UpdateGeometry() {
  // Cleared before the mesh is filled, so a mark made by OnPopulateMesh or a modifier survives and
  // leads to another rebuild.
  verticesDirty_ = false;
  // Built aside, so the last complete mesh stays readable while modifiers run (or if one throws).
  MeshBuilder mesh;
  OnPopulateMesh(mesh);
  SceneObject& o = Owner();
  // Modifiers run in component order, each working on the result of the one before; disabled ones
  // are skipped.
  for (size_t i = 0; i < o.ComponentCount(); ++i) {
    Component& c = o.ComponentAt(i);
    if (auto* modifier = dynamic_cast<MeshModifier*>(&c); modifier != nullptr && c.IsActiveAndEnabled())
      modifier->ModifyMesh(mesh);
  }
  mesh_ = std::move(mesh);
  ++geometryBuilds_;
}

void Graphic::OnPopulateMesh(MeshBuilder& mesh) {
  const UiTransform* rect = GetUiTransform();
  if (rect == nullptr) return;
  const Rect r = rect->GetRect();
  const Color c = GetColor();
  // The corners run around the rect from its minimum corner, which gets uv (0, 0); the opposite
  // corner gets (1, 1).
  const UiVertex quad[4] = {
      UiVertex::At({r.XMin(), r.YMin(), 0}, c, {0, 0}), UiVertex::At({r.XMin(), r.YMax(), 0}, c, {0, 1}),
      UiVertex::At({r.XMax(), r.YMax(), 0}, c, {1, 1}), UiVertex::At({r.XMax(), r.YMin(), 0}, c, {1, 0})};
  mesh.AddQuad(quad);
}

bool Graphic::Raycast(Vector2 screenPoint, const Component* eventCamera) {
  // Starts at this object's own transform and climbs to the root; the first active filter that
  // refuses the point ends the walk.
  for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
    const SceneObject& o = t->Owner();
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
      Component& c = o.ComponentAt(i);
      auto* filter = dynamic_cast<RaycastFilter*>(&c);
      if (filter != nullptr && c.IsActiveAndEnabled() && !filter->IsRaycastLocationValid(screenPoint, eventCamera))
        return false;
    }
  }
  return true;
}

bool Graphic::HitTest(Vector2 screenPoint) {
  if (!IsActive() || !RaycastTarget()) return false;
  const UiTransform* rect = GetUiTransform();
  // The rect test comes first, so the walk over the ancestors is made only for points inside.
  // Filters get a null camera here.
  return rect != nullptr && rect->ContainsScreenPoint(screenPoint) && Raycast(screenPoint, nullptr);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  CrossFadeColor(target, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  // Channels left out are taken from the last request, which starts as white. After a request with
  // alpha 0.5, a blue one without useAlpha is stored as blue with alpha 0.5. Duration and
  // time-scale choice are replaced regardless.
  if (!useAlpha) target.a = crossFade_.target.a;
  if (!useRGB) {
    target.r = crossFade_.target.r;
    target.g = crossFade_.target.g;
    target.b = crossFade_.target.b;
  }
  crossFade_ = {target, duration, ignoreTimeScale};
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color target = crossFade_.target;
  target.a = alpha;
  crossFade_ = {target, duration, ignoreTimeScale};
}

UiTransform* Graphic::GetUiTransform() const { return UiTransformOf(Owner()); }

Canvas* Graphic::GetCanvas() const { return Owner().GetComponentInParent<Canvas>(true); }

// --- Mesh effects -----------------------------------------------------------------------------------------

Graphic* MeshEffect::TargetGraphic() const { return Owner().GetComponent<Graphic>(); }

// Without a graphic on the same object there is nothing to mark, and the call does nothing.
void MeshEffect::MarkDirty() const {
  if (Graphic* g = TargetGraphic()) g->SetVerticesDirty();
}

}  // namespace Engine::UI
