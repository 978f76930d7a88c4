#pragma once
// Image: a graphic showing a sprite (known by name) over its rect, as one quad whose texture coordinates
// are the sprite's outer uv rect.

#include <string>

#include "engine/vector4.h"
#include "ui/maskable_graphic.h"

namespace Engine::UI {

class Image : public Clonable<Image, MaskableGraphic> {
 public:
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string sprite);
  // The sprite's area in its texture as (xMin, yMin, xMax, yMax); the whole texture by default.
  Vector4 OuterUv() const { return outerUv_; }
  void SetOuterUv(Vector4 uv);
  std::string MainTexture() const override { return sprite_.empty() ? Graphic::MainTexture() : sprite_; }

 protected:
  void OnPopulateMesh(MeshBuilder& mesh) override;

 private:
  std::string sprite_;
  Vector4 outerUv_{0, 0, 1, 1};
};

}  // namespace Engine::UI
