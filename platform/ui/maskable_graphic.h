#pragma once
// MaskableGraphic: a graphic that masks and clip rects can act on. Masks are not drawn here: the clip rect
// is kept, and Cull() works out whether the graphic lies wholly outside it.

#include <string>

#include "engine/rect.h"
#include "ui/graphic.h"

namespace Engine::UI {

class MaskableGraphic : public Graphic {
 public:
  bool Maskable() const { return maskable_; }
  void SetMaskable(bool maskable);

  // The material a mask would draw with; without masks, the base material.
  virtual std::string GetModifiedMaterial(const std::string& baseMaterial) const { return baseMaterial; }
  std::string MaterialForRendering() const override { return GetModifiedMaterial(Material()); }

  // Culled when the clip rect is valid and the graphic's world rect does not overlap it; a change of state
  // is reported to CullStateChanged.
  virtual void Cull(Rect clipRect, bool validRect);
  // After a change of the culled state: a graphic shown again rebuilds its mesh.
  virtual void OnCullingChanged();
  bool IsCulled() const { return culled_; }
  ListenerList<bool>& CullStateChanged() { return cullStateChanged_; }

  virtual void SetClipRect(Rect clipRect, bool validRect);
  Rect ClipRect() const { return clipRect_; }
  bool HasClipRect() const { return validClipRect_; }
  virtual void SetClipSoftness(Vector2 softness) { clipSoftness_ = softness; }
  Vector2 ClipSoftness() const { return clipSoftness_; }
  virtual void RecalculateClipping() {}
  virtual void RecalculateMasking() { SetMaterialDirty(); }

  // The axis-aligned world rect around the graphic's corners (empty without a UiTransform).
  Rect WorldRect() const;

 protected:
  MaskableGraphic() = default;
  MaskableGraphic(const MaskableGraphic& other)
      : Graphic(other),
        maskable_(other.maskable_),
        clipRect_(other.clipRect_),
        validClipRect_(other.validClipRect_),
        clipSoftness_(other.clipSoftness_) {}

 private:
  bool maskable_ = true;
  bool culled_ = false;
  Rect clipRect_;
  bool validClipRect_ = false;
  Vector2 clipSoftness_;
  ListenerList<bool> cullStateChanged_;
};

}  // namespace Engine::UI
