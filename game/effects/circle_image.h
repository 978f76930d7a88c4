#pragma once
// CircleImage: an image drawn as a disc of `segements` slices, the first showPercent of the ring in the
// graphic's colour and the rest grey, the centre grey lightened towards white by showPercent. As a raycast
// filter it takes only points inside the ring (crossing-number test on the ring's vertices).
//
// Rounding rule: coloured ring vertices = truncate(showPercent × segements) + 1; the centre's lightening is
// (white − grey) × showPercent, each channel rounded to the nearest of 0…255 (Color32).

#include <vector>

#include "engine/color32.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "ui/image.h"
#include "ui/raycast_filter.h"
#include "ui/ui_vertex.h"

namespace Kavra::Game {

class CircleImage : public Engine::Clonable<CircleImage, Engine::UI::Image>, public Engine::UI::RaycastFilter {
 public:
  int segements = 100;
  float showPercent = 50;
  Engine::Color32 GRAY_COLOR{60, 60, 60, 255};

  void SetPercent(float val) { showPercent = val; }
  Engine::Color32 GetOriginColor() const;
  static Engine::UI::UiVertex GetUIVertex(Engine::Color32 col, Engine::Vector3 pos, Engine::Vector2 uvPos,
                                          Engine::Vector2 uvCenter, Engine::Vector2 uvScale);
  bool IsValid(Engine::Vector2 localPoint) const;
  static int GetCrossPointNum(Engine::Vector2 p, const std::vector<Engine::Vector3>& list);
  static bool IsYInRang(Engine::Vector2 p, Engine::Vector3 a, Engine::Vector3 b);
  static float GetX(Engine::Vector2 p, Engine::Vector3 a, Engine::Vector3 b);
  bool IsRaycastLocationValid(Engine::Vector2 sp, const Engine::Component* eventCamera) override;
  const std::vector<Engine::Vector3>& Ring() const { return _vertexList; }

 protected:
  void OnPopulateMesh(Engine::UI::MeshBuilder& mesh) override;

 private:
  void AddVertex(Engine::UI::MeshBuilder& mesh, int n);
  static void AddTriangle(Engine::UI::MeshBuilder& mesh, int n);

  std::vector<Engine::Vector3> _vertexList;
};

}  // namespace Kavra::Game
