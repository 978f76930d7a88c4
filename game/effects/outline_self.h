#pragma once
// Outline_Self: the text outline effect. A mesh effect on a text (or any graphic): every glyph triangle is
// grown outwards by the outline width with its texture coordinates stretched to match, and the triangle's
// uv0 box from before the stretch goes to uv1 (lower-left) and uv2 (upper-right) for the outline shader
// ("TextEffect/Text2DOutline", loaded from "Shaders/OutlineShader/Text2DOutline"). An optional shadow copy,
// drawn first, is displaced by the shadow offset, grown by its own width, coloured by the first colour key of
// the shadow gradient and marked with uv3.x = -1; optional vertical gradients colour the text and the shadow.
//
// Sound where the effect would break: a missing gradient falls back to white with one warning; a gradient over
// vertices of one height evaluates at 0; triangles with a zero-length edge (empty glyphs) are left as they
// are, as is a trailing incomplete triangle; the material the effect made is destroyed with it.

#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/color32.h"
#include "engine/vector2.h"
#include "ui/gradient.h"
#include "ui/mesh_modifier.h"
#include "ui/ui_vertex.h"

namespace Kavra::Game {

class Outline_Self : public Engine::Clonable<Outline_Self, Engine::UI::MeshEffect> {
 public:
  static constexpr const char* sOutlineShader = "TextEffect/Text2DOutline";
  static constexpr const char* sOutlineShaderPath = "Shaders/OutlineShader/Text2DOutline";

  Outline_Self() = default;
  Outline_Self(const Outline_Self& other);
  ~Outline_Self() override;

  // Stored settings; a set through a property refreshes the shader and the mesh at once.
  bool bUseTextGradient = false;
  std::optional<Engine::Gradient> textGradient;
  Engine::Color outlineColor = Engine::Color::White();
  float outlineWidth = 1;
  bool bUseShadow = false;
  bool bShadowAlphaStand = false;
  bool bUseShadowGradient = false;
  std::optional<Engine::Gradient> shadowGradient;
  Engine::Color shadowOutlineColor = Engine::Color::White();
  Engine::Vector2 shadowOutlineOffset{1, 1};
  float shadowOutlineWidth = 1;
  int32_t iMatHash = 0;
  bool bSetPreviewCanvas = false;

  void SetBUseTextGradient(bool v) { Set(bUseTextGradient, v); }
  void SetTextGradient(std::optional<Engine::Gradient> v) { Set(textGradient, std::move(v)); }
  void SetOutlineColor(Engine::Color v) { Set(outlineColor, v); }
  void SetOutlineWidth(float v) { Set(outlineWidth, v); }
  void SetBUseShadow(bool v) { Set(bUseShadow, v); }
  void SetBShadowAlphaStand(bool v) { Set(bShadowAlphaStand, v); }
  void SetBUseShadowGradient(bool v) { Set(bUseShadowGradient, v); }
  void SetShadowGradient(std::optional<Engine::Gradient> v) { Set(shadowGradient, std::move(v)); }
  void SetShadowOutlineColor(Engine::Color v) { Set(shadowOutlineColor, v); }
  void SetShadowOutlineOffset(Engine::Vector2 v) { Set(shadowOutlineOffset, v); }
  void SetShadowOutlineWidth(float v) { Set(shadowOutlineWidth, v); }

  void _Refresh();
  void GetMaterial();
  bool CheckShader();
  void SetShaderChannels();
  void SetShaderParams();

  void ModifyMesh(Engine::UI::MeshBuilder& mesh) override;
  void _ProcessVertices(std::vector<Engine::UI::UiVertex>& lVerts, float width) const;
  void ApplayShadow(std::vector<Engine::UI::UiVertex>& _lShadowVerts, Engine::Color32 _color) const;
  static void ApplyGradient(std::vector<Engine::UI::UiVertex>& _verts, const Engine::Gradient& _gradient);

 protected:
  void OnWake() override;
  void OnDestroyed() override;

 private:
  template <class T, class V>
  void Set(T& field, V&& value) {
    field = std::forward<V>(value);
    if (TargetGraphic() != nullptr) _Refresh();
  }
  const Engine::Gradient& GradientOr(const std::optional<Engine::Gradient>& gradient, const char* what) const;

  std::string madeMaterial_;  // the material this effect made, destroyed with it
  mutable bool gradientWarned_ = false;
  std::vector<Engine::UI::UiVertex> text_, shadow_;  // reused across rebuilds
};

}  // namespace Kavra::Game
