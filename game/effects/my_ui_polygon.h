#pragma once
// MyUIPolygon: a regular polygon (or ring, when fill is off) over its rect, with one distance factor per
// corner. Game code draws it with DrawPolygon. Its size is the smaller side of its rect, its thickness kept
// within half of that, each frame.
//
// Sound where the mesh would break: fewer than 3 sides, or fewer distances than sides, draw nothing and log
// one error.

#include <vector>

#include "ui/maskable_graphic.h"
#include "ui/ui_vertex.h"

namespace Kavra::Game {

class MyUIPolygon : public Engine::Clonable<MyUIPolygon, Engine::UI::MaskableGraphic> {
 public:
  MyUIPolygon() { SetPasses(Engine::FramePass::Update | Engine::FramePass::LateUpdate); }

  bool fill = true;
  float thickness = 5;
  int sides = 4;
  float rotation = 0;
  std::vector<float> VerticesDistances = std::vector<float>(5, 0.0f);
  float size = 0;

  void DrawPolygon(int _sides);
  void DrawPolygon(int _sides, const std::vector<float>& _VerticesDistances);
  void DrawPolygon(int _sides, const std::vector<float>& _VerticesDistances, float _rotation);
  void SetVbo(const Engine::Vector2 (&vertices)[4], const Engine::Vector2 (&uvs)[4]);
  const Engine::UI::UiVertex (&Vbo() const)[4] { return vbo; }

 protected:
  void OnWake() override;
  void OnUpdate() override;
  void OnPopulateMesh(Engine::UI::MeshBuilder& mesh) override;

 private:
  Engine::UI::UiVertex vbo[4];
  bool invalidLogged_ = false;
};

}  // namespace Kavra::Game
