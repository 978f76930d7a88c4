/*
 * Builds a polygon or ring as a fan of quads around the local origin. OnUpdate fits size and
 * thickness to the rect, DrawPolygon stores a shape and marks the graphic dirty, and
 * OnPopulateMesh later turns that shape into quads through the reused vbo buffer.
 * VerticesDistances needs one entry more than there are sides, because the last one closes the
 * outline.
 */
#include "game/effects/my_ui_polygon.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "ui/mesh_builder.h"
#include "ui/ui_transform.h"

namespace Kavra::Game {

using Engine::Vector2;

void MyUIPolygon::OnWake() {
  MaskableGraphic::OnWake();
  sides = 3;
  VerticesDistances.assign(5, 1.0f);
}

void MyUIPolygon::OnUpdate() {
  const Engine::UI::UiTransform* rect = GetUiTransform();
  if (rect == nullptr) return;
  const Engine::Rect r = rect->GetRect();
  size = std::min(r.width, r.height);
  // The clamped value is stored: a rect of 100 by 40 gives size 40 and thickness at most 20, and
  // growing the rect again does not bring the old thickness back.
  thickness = std::clamp(thickness, 0.0f, size / 2);
}

void MyUIPolygon::DrawPolygon(int _sides) {
  sides = _sides;
  VerticesDistances.assign(static_cast<size_t>(std::max(_sides, 0)) + 1, 1.0f);
  // A placeholder, since OnPopulateMesh overwrites the closing entry with the first corner's
  // distance.
  VerticesDistances.back() = 0;
  rotation = 0;
  SetAllDirty();
}

void MyUIPolygon::DrawPolygon(int _sides, const std::vector<float>& _VerticesDistances) {
  DrawPolygon(_sides, _VerticesDistances, 0);
}

void MyUIPolygon::DrawPolygon(int _sides, const std::vector<float>& _VerticesDistances, float _rotation) {
  sides = _sides;
  const size_t n = static_cast<size_t>(std::max(_sides, 0));
  VerticesDistances.assign(n + 1, 1.0f);
  const size_t copied = std::min(n, _VerticesDistances.size());
  std::copy_n(_VerticesDistances.begin(), copied, VerticesDistances.begin());
  if (copied < n && !invalidLogged_) {
    Engine::Debug::LogError("DrawPolygon got fewer distances than sides; the others are 1.", this);
    invalidLogged_ = true;
  }
  rotation = _rotation;
  SetAllDirty();
}

void MyUIPolygon::SetVbo(const Vector2 (&vertices)[4], const Vector2 (&uvs)[4]) {
  const Engine::Color32 colour(GetColor());
  for (int i = 0; i < 4; ++i) {
    Engine::UI::UiVertex v;
    v.color = colour;
    v.position = {vertices[i].x, vertices[i].y, 0};
    v.uv0 = Engine::Vector4(uvs[i]);
    vbo[i] = v;
  }
}

void MyUIPolygon::OnPopulateMesh(Engine::UI::MeshBuilder& mesh) {
  mesh.Clear();
  if (sides < 3 || VerticesDistances.size() <= static_cast<size_t>(sides)) {
    if (!invalidLogged_)
      Engine::Debug::LogError("MyUIPolygon needs 3 sides or more and a distance per side; it draws nothing.", this);
    invalidLogged_ = true;
    return;
  }
  const Engine::UI::UiTransform* rect = GetUiTransform();
  const float pivotX = rect ? rect->Pivot().x : 0.5f;
  VerticesDistances[static_cast<size_t>(sides)] = VerticesDistances[0];
  const float degrees = 360.0f / static_cast<float>(sides);
  Vector2 prevX, prevY;
  static constexpr Vector2 kUvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // The first pass just sets up the previous corner: its quad has no area, as its points lie on
  // one ray from the origin. The extra pass at the end joins the last corner to the first.
  for (int i = 0; i <= sides; ++i) {
    const float distance = VerticesDistances[static_cast<size_t>(i)];
    const float rad = (degrees * static_cast<float>(i) + rotation) * 0.017453292f;
    const float c = std::cos(rad), s = std::sin(rad);
    // With pivot x 0.5, size 100, distance 1 and thickness 5, outer is -50 and inner -45. The
    // minus sign puts corner 0 on the negative x side at rotation 0.
    const float outer = -(pivotX * size * distance);
    const Vector2 pos0 = prevX;
    const Vector2 pos1(c * outer, s * outer);
    Vector2 pos2, pos3;
    if (!fill) {
      const float inner = thickness - pivotX * size * distance;
      pos2 = {c * inner, s * inner};
      pos3 = prevY;
    }
    prevX = pos1;
    prevY = pos2;
    const Vector2 positions[4] = {pos0, pos1, pos2, pos3};
    SetVbo(positions, kUvs);
    mesh.AddQuad(vbo);
  }
}

}  // namespace Kavra::Game
