/*
 * Grows glyph triangles, records their original texture box for a shader and can put a shadow copy
 * behind the text. On waking, the effect gives its graphic a material if needed, opens extra
 * canvas channels and sends its settings; later changes go through _Refresh, which sends them
 * again and asks for a new mesh. ModifyMesh then processes text and shadow apart and writes them
 * back as one stream. The material is looked up by the name the graphic holds, so settings sent
 * before one is assigned are dropped.
 */
#include "game/effects/outline_self.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "ui/canvas.h"
#include "ui/graphic.h"
#include "ui/material.h"

namespace Kavra::Game {

using Engine::Vector2;
using Engine::UI::UiVertex;

namespace {

constexpr uint32_t kChannels[] = {1, 2, 4};  // TexCoord1, TexCoord2, TexCoord3

Engine::UI::Material* MaterialOf(const Engine::UI::Graphic* graphic) {
  return graphic ? Engine::UI::Material::Find(graphic->Material()) : nullptr;
}

Vector2 XY(const UiVertex& v) { return {v.position.x, v.position.y}; }
Vector2 UV(const UiVertex& v) { return {v.uv0.x, v.uv0.y}; }
Vector2 Min3(Vector2 a, Vector2 b, Vector2 c) { return {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})}; }
Vector2 Max3(Vector2 a, Vector2 b, Vector2 c) { return {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})}; }

// Moves one vertex away from the box centre by w on both axes and shifts its uv at the triangle's
// own texture rate. With w 1, an x edge from 0 to 10 and u from 0 to 0.5, the vertex at 10 goes to
// 11 and its u to 0.55. The sign factor gives the same result when the edge runs from right to
// left.
UiVertex SetNewPosAndUV(UiVertex v, float w, Vector2 centre, Vector2 xEdge, Vector2 yEdge, Vector2 uvX, Vector2 uvY,
                        Vector2 uvMin, Vector2 uvMax) {
  const float sx = v.position.x > centre.x ? w : -w;
  const float sy = v.position.y > centre.y ? w : -w;
  v.position.x += sx;
  v.position.y += sy;
  const Vector2 du = uvX / xEdge.Magnitude() * sx * (xEdge.x > 0 ? 1.0f : -1.0f);
  const Vector2 dv = uvY / yEdge.Magnitude() * sy * (yEdge.y > 0 ? 1.0f : -1.0f);
  v.uv0.x += du.x + dv.x;
  v.uv0.y += du.y + dv.y;
  v.uv1 = Engine::Vector4(uvMin);
  v.uv2 = Engine::Vector4(uvMax);
  return v;
}

}  // namespace

// Leaves out madeMaterial_ and iMatHash on purpose of ownership: two effects holding one material
// name would both destroy it. The copy starts without a made material and sorts out its own in
// OnWake.
Outline_Self::Outline_Self(const Outline_Self& other)
    : Clonable(other),
      bUseTextGradient(other.bUseTextGradient),
      textGradient(other.textGradient),
      outlineColor(other.outlineColor),
      outlineWidth(other.outlineWidth),
      bUseShadow(other.bUseShadow),
      bShadowAlphaStand(other.bShadowAlphaStand),
      bUseShadowGradient(other.bUseShadowGradient),
      shadowGradient(other.shadowGradient),
      shadowOutlineColor(other.shadowOutlineColor),
      shadowOutlineOffset(other.shadowOutlineOffset),
      shadowOutlineWidth(other.shadowOutlineWidth) {}

Outline_Self::~Outline_Self() {
  if (!madeMaterial_.empty()) Engine::UI::Material::Destroy(madeMaterial_);
}

void Outline_Self::OnWake() {
  MeshEffect::OnWake();
  Engine::UI::Graphic* graphic = TargetGraphic();
  if (Engine::Application::IsPlaying() && graphic != nullptr) {
    const Engine::UI::Material* current = MaterialOf(graphic);
    // A graphic whose material still matches the stored hash keeps it; otherwise a new one is made
    // and its hash remembered for the next waking.
    if (current == nullptr || current->HashCode() != iMatHash) {
      GetMaterial();
      if (const Engine::UI::Material* made = MaterialOf(graphic)) iMatHash = made->HashCode();
    }
  }
  if (!CheckShader()) return;
  SetShaderChannels();
  SetShaderParams();
  _Refresh();
}

void Outline_Self::OnDestroyed() {
  MeshEffect::OnDestroyed();
  // The graphic lets go of the name before the material behind it is destroyed. Clearing
  // madeMaterial_ afterwards keeps the destructor from destroying it a second time.
  if (Engine::UI::Graphic* graphic = TargetGraphic()) graphic->SetMaterial("");
  if (!madeMaterial_.empty()) Engine::UI::Material::Destroy(madeMaterial_);
  madeMaterial_.clear();
}

void Outline_Self::_Refresh() {
  SetShaderParams();
  if (Engine::UI::Graphic* graphic = TargetGraphic()) graphic->SetVerticesDirty();
}

void Outline_Self::GetMaterial() {
  const Engine::UI::Shader* shader = Engine::UI::Shader::Load(sOutlineShaderPath);
  Engine::UI::Graphic* graphic = TargetGraphic();
  if (shader == nullptr || graphic == nullptr) {
    Engine::Debug::LogError(std::string("No shader at ") + sOutlineShaderPath + ".", this);
    return;
  }
  // The earlier material goes before its name is overwritten, or nothing would be left to destroy
  // it by. The error return above leaves the old material in place.
  if (!madeMaterial_.empty()) Engine::UI::Material::Destroy(madeMaterial_);
  madeMaterial_ = Engine::UI::Material::Create(*shader).Name();
  graphic->SetMaterial(madeMaterial_);
}

bool Outline_Self::CheckShader() {
  Engine::UI::Graphic* graphic = TargetGraphic();
  if (graphic == nullptr) {
    Engine::Debug::LogError("No Graphic Component !", this);
    return false;
  }
  if (MaterialOf(graphic) == nullptr) {
    Engine::Debug::LogError("No Material !", this);
    return false;
  }
  return true;
}

void Outline_Self::SetShaderChannels() {
  Engine::UI::Graphic* graphic = TargetGraphic();
  Engine::UI::Canvas* canvas = graphic ? graphic->GetCanvas() : nullptr;
  if (canvas == nullptr) return;
  uint32_t channels = canvas->AdditionalShaderChannels();
  // Adding the flags to the present value keeps channels that other graphics on the same canvas
  // asked for. The mesh data in uv1, uv2 and uv3 needs these channels to reach the shader.
  for (uint32_t flag : kChannels) channels |= flag;
  canvas->SetAdditionalShaderChannels(channels);
}

void Outline_Self::SetShaderParams() {
  Engine::UI::Material* material = MaterialOf(TargetGraphic());
  if (material == nullptr) return;
  material->SetColor("_OutlineColor", outlineColor);
  material->SetFloat("_OutlineWidth", outlineWidth);
  material->SetVector("_OutlineOffset", {shadowOutlineOffset.x, shadowOutlineOffset.y, 0, 0});
  material->SetColor("_ShadowOutlineColor", shadowOutlineColor);
  material->SetFloat("_ShadowOutlineWidth", shadowOutlineWidth);
}

const Engine::Gradient& Outline_Self::GradientOr(const std::optional<Engine::Gradient>& gradient,
                                                 const char* what) const {
  // Static because the method returns a reference, which must outlive the call. One flag serves
  // both gradients, so a warning about the shadow gradient also silences a later one about the
  // text gradient.
  static const Engine::Gradient white;
  if (gradient) return *gradient;
  if (!gradientWarned_)
    Engine::Debug::LogWarning(std::string("Outline_Self has no ") + what + "; white stands in.", this);
  gradientWarned_ = true;
  return white;
}

void Outline_Self::ModifyMesh(Engine::UI::MeshBuilder& mesh) {
  mesh.GetTriangleStream(text_);
  _ProcessVertices(text_, outlineWidth);
  shadow_.clear();
  if (bUseShadow) {
    // The mesh is still unchanged here, so the shadow starts from the original triangles and grows
    // by its own width instead of on top of the text's growth.
    mesh.GetTriangleStream(shadow_);
    _ProcessVertices(shadow_, shadowOutlineWidth);
    // The gradient is needed even with bUseShadowGradient off, because its first key gives the
    // plain shadow colour; without keys that colour is white.
    const Engine::Gradient& gradient = GradientOr(shadowGradient, "shadow gradient");
    const Engine::Color key =
        gradient.ColorKeys().empty() ? Engine::Color::White() : gradient.ColorKeys().front().color;
    ApplayShadow(shadow_, Engine::Color32(key));
    if (bUseShadowGradient) ApplyGradient(shadow_, gradient);
  }
  if (bUseTextGradient) ApplyGradient(text_, GradientOr(textGradient, "text gradient"));
  // Triangles are drawn in stream order, so appending the text after the shadow puts it on top.
  // shadow_ then holds both until the next rebuild clears it.
  shadow_.insert(shadow_.end(), text_.begin(), text_.end());
  mesh.SetTriangleStream(shadow_);
}

void Outline_Self::_ProcessVertices(std::vector<UiVertex>& lVerts, float width) const {
  for (std::size_t i = 0; i + 2 < lVerts.size(); i += 3) {
    UiVertex& v1 = lVerts[i];
    UiVertex& v2 = lVerts[i + 1];
    UiVertex& v3 = lVerts[i + 2];
    const Vector2 p1 = XY(v1), p2 = XY(v2), p3 = XY(v3);
    const Vector2 lo = Min3(p1, p2, p3), hi = Max3(p1, p2, p3);
    const Vector2 centre = (lo + hi) * 0.5f;
    // The two edges meet at the second vertex, and the flatter one serves as the x edge. For
    // (0,0), (0,10), (10,10) the x parts are 0 and 1, so e2 is the x edge and e1 the y edge. The
    // texture mapping relies on the right angle being at that vertex.
    const Vector2 e1 = p2 - p1, e2 = p3 - p2;
    if (e1.Magnitude() == 0 || e2.Magnitude() == 0) continue;  // an empty glyph: nothing to grow
    const float d1 = std::fabs(e1.Normalized().x);
    const float d2 = std::fabs(e2.Normalized().x);
    const Vector2 t1 = UV(v1), t2 = UV(v2), t3 = UV(v3);
    const bool firstIsX = d1 > d2;
    const Vector2 xEdge = firstIsX ? e1 : e2;
    const Vector2 yEdge = firstIsX ? e2 : e1;
    const Vector2 uvX = firstIsX ? t2 - t1 : t3 - t2;
    const Vector2 uvY = firstIsX ? t3 - t2 : t2 - t1;
    // Taken from the uvs read before any vertex is moved, so all three vertices carry the same
    // unstretched box.
    const Vector2 uvMin = Min3(t1, t2, t3), uvMax = Max3(t1, t2, t3);
    v1 = SetNewPosAndUV(v1, width, centre, xEdge, yEdge, uvX, uvY, uvMin, uvMax);
    v2 = SetNewPosAndUV(v2, width, centre, xEdge, yEdge, uvX, uvY, uvMin, uvMax);
    v3 = SetNewPosAndUV(v3, width, centre, xEdge, yEdge, uvX, uvY, uvMin, uvMax);
  }
}

void Outline_Self::ApplayShadow(std::vector<UiVertex>& _lShadowVerts, Engine::Color32 _color) const {
  for (UiVertex& v : _lShadowVerts) {
    v.position.x += shadowOutlineOffset.x;
    v.position.y += shadowOutlineOffset.y;
    // Either the key's alpha replaces the text's, or the two multiply: 128 and 200 give 128 * 200
    // / 255 = 100. The product is worked out in int, so it does not overflow a byte.
    const uint8_t alpha = bShadowAlphaStand ? _color.a : static_cast<uint8_t>(v.color.a * _color.a / 255);
    v.color = Engine::Color32(_color.r, _color.g, _color.b, alpha);
    v.uv3.x = -1.0f;
  }
}

void Outline_Self::ApplyGradient(std::vector<UiVertex>& _verts, const Engine::Gradient& _gradient) {
  if (_verts.empty()) return;
  float top = _verts.front().position.y, bottom = top;
  for (const UiVertex& v : _verts) {
    top = std::max(top, v.position.y);
    bottom = std::min(bottom, v.position.y);
  }
  // The span covers the whole stream after growth, so several lines of text share one gradient.
  // With top 12 and bottom -2, a vertex at 5 gets t = 7 / 14 = 0.5; the top edge is 0 and the
  // bottom 1.
  const float range = top - bottom;
  for (UiVertex& v : _verts) {
    const float t = range > 0 ? (top - v.position.y) / range : 0.0f;
    const Engine::Color32 c(_gradient.Evaluate(t));
    // The gradient replaces the colour but multiplies the alpha, so fading the text still works.
    // For the shadow this means the alpha set by ApplayShadow is kept as a factor.
    v.color = Engine::Color32(c.r, c.g, c.b, static_cast<uint8_t>(c.a * v.color.a / 255));
  }
}

}  // namespace Kavra::Game
