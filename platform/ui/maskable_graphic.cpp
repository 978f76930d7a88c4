/*
 * Works out whether a graphic lies wholly outside a clip rect. Cull compares the rect it is given
 * with WorldRect, and only a change of state reaches the listeners and OnCullingChanged.
 * SetClipRect just stores its values and culls nothing by itself.
 */
#include "ui/maskable_graphic.h"

#include <algorithm>

#include "ui/ui_transform.h"

namespace Engine::UI {

void MaskableGraphic::SetMaskable(bool maskable) {
  if (maskable == maskable_) return;
  maskable_ = maskable;
  SetMaterialDirty();
}

Rect MaskableGraphic::WorldRect() const {
  const UiTransform* rect = GetUiTransform();
  if (rect == nullptr) return {};
  Vector3 c[4];
  rect->GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector3& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

void MaskableGraphic::Cull(Rect clipRect, bool validRect) {
  const bool culled = validRect && !clipRect.Overlaps(WorldRect());
  if (culled == culled_) return;
  // Stored before the calls below, so that listeners and OnCullingChanged already see the new
  // state.
  culled_ = culled;
  cullStateChanged_.Invoke(culled);
  OnCullingChanged();
}

void MaskableGraphic::OnCullingChanged() {
  if (!culled_) SetVerticesDirty();
}

void MaskableGraphic::SetClipRect(Rect clipRect, bool validRect) {
  clipRect_ = clipRect;
  validClipRect_ = validRect;
}

}  // namespace Engine::UI
