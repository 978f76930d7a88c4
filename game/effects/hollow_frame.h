#pragma once
// HollowFrame: the corners of an overlay rect and of a rectangular hole in it, in the overlay's local space,
// and the mesh that covers the frame between them and leaves the hole empty (eight vertices, eight
// triangles). The guide and new-player overlays share it.

#include "engine/color.h"
#include "engine/vector2.h"

namespace Engine::UI {
class MeshBuilder;
class UiTransform;
}  // namespace Engine::UI

namespace Kavra::Game {

struct HollowFrame {
  Engine::Vector2 inner_rt, inner_lb;
  Engine::Vector2 outer_rt, outer_lb;

  // The hole is `inner`'s bounds relative to `outer`; the frame is `outer`'s own rect.
  void Calc(const Engine::UI::UiTransform& inner, const Engine::UI::UiTransform& outer);
  // Replaces the content of `mesh` by the frame, every vertex in `color`.
  void Populate(Engine::UI::MeshBuilder& mesh, Engine::Color color) const;
};

}  // namespace Kavra::Game
