/*
 * Builds a disc as a triangle fan and answers pointer tests against the same outline. Populating
 * the mesh puts the centre at index 0 and the ring after it, and stores the ring positions in
 * _vertexList. The raycast filter turns the screen point into the rect's local space and counts
 * crossings with that stored ring. Hit tests therefore follow the latest mesh build, and before
 * the first one no point is accepted.
 */
#include "game/effects/circle_image.h"

#include <cmath>

#include "ui/mesh_builder.h"
#include "ui/rect_geometry.h"
#include "ui/ui_transform.h"

namespace Kavra::Game {

using Engine::Vector2;
using Engine::Vector3;

// With grey 60 and showPercent 0.2 the lightening is 195 x 0.2 = 39, giving 99; at 1 it gives 255,
// the most a channel holds.
Engine::Color32 CircleImage::GetOriginColor() const {
  const Engine::Color grey = GRAY_COLOR;
  const Engine::Color32 d(Engine::Color((1 - grey.r) * showPercent, (1 - grey.g) * showPercent,
                                        (1 - grey.b) * showPercent, (1 - grey.a) * showPercent));
  return {static_cast<uint8_t>(GRAY_COLOR.r + d.r), static_cast<uint8_t>(GRAY_COLOR.g + d.g),
          static_cast<uint8_t>(GRAY_COLOR.b + d.b), 255};
}

Engine::UI::UiVertex CircleImage::GetUIVertex(Engine::Color32 col, Vector3 pos, Vector2 uvPos, Vector2 uvCenter,
                                              Vector2 uvScale) {
  Engine::UI::UiVertex v;
  v.normal = {};
  v.tangent = {};
  v.position = pos;
  v.color = col;
  v.uv0 = Engine::Vector4(Vector2(uvPos.x * uvScale.x + uvCenter.x, uvPos.y * uvScale.y + uvCenter.y));
  return v;
}

void CircleImage::OnPopulateMesh(Engine::UI::MeshBuilder& mesh) {
  mesh.Clear();
  _vertexList.clear();
  // Leaves both the mesh and the ring empty, so the image also takes no pointer events.
  if (segements <= 0) return;
  AddVertex(mesh, segements);
  AddTriangle(mesh, segements);
}

void CircleImage::AddVertex(Engine::UI::MeshBuilder& mesh, int n) {
  const Engine::UI::UiTransform* rect = GetUiTransform();
  if (rect == nullptr) return;
  const Engine::Rect r = rect->GetRect();
  const float width = r.width, height = r.height;
  const Engine::Vector4 uv = Sprite().empty() ? Engine::Vector4() : OuterUv();
  const float uvWidth = uv.z - uv.x, uvHeight = uv.w - uv.y;
  const Vector2 uvCenter(uvWidth * 0.5f, uvHeight * 0.5f);
  // A rect without area has no uv scale rather than a division by zero.
  const Vector2 convertRatio(width != 0 ? uvWidth / width : 0, height != 0 ? uvHeight / height : 0);
  const Vector2 pivot = rect->Pivot();
  // The rect's centre measured from its pivot, since vertex positions are relative to the pivot.
  // Pivot x 0 with width 200 gives 100, and pivot 0.5 gives 0.
  const Vector2 originPos((0.5f - pivot.x) * width, (0.5f - pivot.y) * height);
  mesh.AddVertex(GetUIVertex(GetOriginColor(), {originPos.x, originPos.y, 0}, {}, uvCenter, convertRatio));

  const float radius = width * 0.5f;
  const float step = 6.2831855f / static_cast<float>(n);
  // With 100 slices and showPercent 0.25 this is 26, so ring vertices 0 to 25 are coloured and
  // bound 25 full slices. The next slice blends into grey.
  const int coloured = static_cast<int>(showPercent * static_cast<float>(n)) + 1;
  const Engine::Color32 own(GetColor());
  float angle = 0;
  // Runs to n inclusive. The last vertex repeats the first one's position, so the closing slice
  // has its own end vertex and can differ in colour from the start.
  for (int i = 0; i <= n; ++i) {
    const Vector2 p(radius * std::cos(angle), radius * std::sin(angle));
    const Vector3 at(p.x + originPos.x, p.y + originPos.y, 0);
    // The uv comes from p, the offset from the disc's centre, so the pivot does not shift the
    // texture. With a uv range of 0 to 1 and width 200, x = 100 maps to 100 x 0.005 + 0.5 = 1.
    mesh.AddVertex(GetUIVertex(i < coloured ? own : GRAY_COLOR, at, p, uvCenter, convertRatio));
    _vertexList.push_back(at);
    angle += step;
  }
}

void CircleImage::AddTriangle(Engine::UI::MeshBuilder& mesh, int n) {
  // Index 0 is the centre. The last slice uses ring indices n and n + 1, which is why the ring
  // needs n + 1 vertices.
  for (int i = 1; i <= n; ++i) mesh.AddTriangle(static_cast<uint32_t>(i), 0, static_cast<uint32_t>(i + 1));
}

// Strict comparisons reject horizontal edges, so GetX is not reached with a slope of zero.
bool CircleImage::IsYInRang(Vector2 p, Vector3 a, Vector3 b) {
  return (p.y > a.y && p.y < b.y) || (p.y > b.y && p.y < a.y);
}

// The x where the edge's line meets the height of p: from (0, 0) to (10, 20) at y = 5 the slope is
// 2 and the result 2.5. A vertical edge has an infinite slope, which leaves a.x.
float CircleImage::GetX(Vector2 p, Vector3 a, Vector3 b) {
  const float slope = (a.y - b.y) / (a.x - b.x);
  return a.x + (p.y - a.y) / slope;
}

// Counts the edges crossed by a ray going right from p. The modulo closes the outline from the
// last point to the first, and an empty list gives 0, which IsValid treats as outside.
int CircleImage::GetCrossPointNum(Vector2 p, const std::vector<Vector3>& list) {
  int count = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Vector3 a = list[i];
    const Vector3 b = list[(i + 1) % list.size()];
    if (IsYInRang(p, a, b) && p.x < GetX(p, a, b)) ++count;
  }
  return count;
}

bool CircleImage::IsValid(Vector2 localPoint) const { return GetCrossPointNum(localPoint, _vertexList) % 2 == 1; }

bool CircleImage::IsRaycastLocationValid(Vector2 sp, const Engine::Component* eventCamera) {
  const Engine::UI::UiTransform* rect = GetUiTransform();
  Vector2 local;
  return rect != nullptr && Engine::UI::ScreenPointToLocal(*rect, sp, Engine::UI::AsCamera(eventCamera), local) &&
         IsValid(local);
}

}  // namespace Kavra::Game
