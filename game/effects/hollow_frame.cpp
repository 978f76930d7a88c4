/*
 * Measures an overlay rect and a hole in it, then turns the stored corners into a frame mesh.
 * Populate reads just what the last Calc stored, so a mesh can be rebuilt without either
 * transform, and a rect that moves shows up after another Calc.
 */
#include "game/effects/hollow_frame.h"

#include "ui/mesh_builder.h"
#include "ui/rect_geometry.h"
#include "ui/ui_transform.h"

namespace Kavra::Game {

void HollowFrame::Calc(const Engine::UI::UiTransform& inner, const Engine::UI::UiTransform& outer) {
  const Engine::UI::Bounds bounds = Engine::UI::RelativeBounds(outer, inner);
  inner_rt = {bounds.max.x, bounds.max.y};
  inner_lb = {bounds.min.x, bounds.min.y};
  const Engine::Rect own = outer.GetRect();
  outer_rt = {own.XMax(), own.YMax()};
  outer_lb = {own.XMin(), own.YMin()};
}

void HollowFrame::Populate(Engine::UI::MeshBuilder& mesh, Engine::Color color) const {
  mesh.Clear();
  auto add = [&](float x, float y) { mesh.AddVertex(Engine::UI::UiVertex::At({x, y, 0}, color)); };
  add(outer_lb.x, outer_lb.y);  // 0 outer left-bottom
  add(outer_lb.x, outer_rt.y);  // 1 outer left-top
  add(outer_rt.x, outer_rt.y);  // 2 outer right-top
  add(outer_rt.x, outer_lb.y);  // 3 outer right-bottom
  add(inner_lb.x, inner_lb.y);  // 4 inner left-bottom
  add(inner_lb.x, inner_rt.y);  // 5 inner left-top
  add(inner_rt.x, inner_rt.y);  // 6 inner right-top
  add(inner_rt.x, inner_lb.y);  // 7 inner right-bottom
  // Two triangles cover each side of the frame: left, top, right, then bottom. Their winding is
  // mixed, so a material that culls one face would drop part of the frame.
  mesh.AddTriangle(0, 1, 4);
  mesh.AddTriangle(1, 4, 5);
  mesh.AddTriangle(1, 5, 2);
  mesh.AddTriangle(2, 5, 6);
  mesh.AddTriangle(2, 6, 3);
  mesh.AddTriangle(6, 3, 7);
  mesh.AddTriangle(4, 7, 3);
  mesh.AddTriangle(0, 4, 3);
}

}  // namespace Kavra::Game
