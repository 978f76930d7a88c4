/*
 * Replaces the base quad's fixed texture coordinates with the outer uv rect. The setters mark what
 * has to be rebuilt, and the base class's rebuild then calls the fill step here.
 */
#include "ui/image.h"

#include "ui/ui_transform.h"

namespace Engine::UI {

void Image::SetSprite(std::string sprite) {
  if (sprite == sprite_) return;
  sprite_ = std::move(sprite);
  SetAllDirty();
}

void Image::SetOuterUv(Vector4 uv) {
  // No comparison is made, so each call asks for a geometry rebuild.
  outerUv_ = uv;
  SetVerticesDirty();
}

void Image::OnPopulateMesh(MeshBuilder& mesh) {
  const UiTransform* rect = GetUiTransform();
  if (rect == nullptr) return;
  const Rect r = rect->GetRect();
  const Color c = GetColor();
  const Vector4 uv = outerUv_;
  // An outer uv of (0.5, 0, 1, 1) stretches the right half of the texture over the whole rect.
  const UiVertex quad[4] = {
      UiVertex::At({r.XMin(), r.YMin(), 0}, c, {uv.x, uv.y}), UiVertex::At({r.XMin(), r.YMax(), 0}, c, {uv.x, uv.w}),
      UiVertex::At({r.XMax(), r.YMax(), 0}, c, {uv.z, uv.w}), UiVertex::At({r.XMax(), r.YMin(), 0}, c, {uv.z, uv.y})};
  mesh.AddQuad(quad);
}

}  // namespace Engine::UI
