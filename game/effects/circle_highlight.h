#pragma once
// CircleHighlight: the circular highlight of the tutorial masks, a component on an image whose material
// draws a circle around "_Center" (x, y in the canvas's local space, then 0, 0) with radius "_Slider" (the
// same units). It aims the circle at a target rect and shrinks the radius onto it, smoothly, each frame.
// As a raycast filter it lets events through the target only.
//
//   SetTarget(rt, scaler, reloadMaterial)   radius = the target's diagonal / 3 × scaler, centre on it; the
//                          shown radius grows (never shrinks) to reach the canvas's farthest corner, "_Slider"
//                          opens to 2500 and the animation starts. Nothing without a target or canvas.
//   WorldToCanvasPos       a world point's x, y as a screen point in the canvas's local space (overlay canvases:
//                          world and screen agree)
//
// The guide and new-player highlights (game/effects/guide_masks.h, new_player_masks.h) derive from it.

#include <string>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "ui/canvas.h"
#include "ui/raycast_filter.h"
#include "ui/ui_transform.h"

namespace Engine::UI {
class Material;
}

namespace Kavra::Game {

class CircleHighlight : public Engine::Component, public Engine::UI::RaycastFilter {
 public:
  static Engine::Vector2 WorldToCanvasPos(const Engine::UI::Canvas* canvas, Engine::Vector3 world);

  bool IsRaycastLocationValid(Engine::Vector2 sp, const Engine::Component* eventCamera) override;

  float Radius() const { return _radius; }
  float CurrentRadius() const { return _currentRadius; }
  bool Animating() const { return isRest; }
  Engine::UI::Canvas* GetCanvas() const { return canvas.Get(); }
  void SetCanvas(Engine::UI::Canvas* c) { canvas = c; }
  Engine::UI::UiTransform* TargetRect() const { return m_TargetRect.Get(); }
  // The highlight's material; null until one is taken from the image.
  Engine::UI::Material* HighlightMaterial() const;
  float _shrinkTime = 0.5f;

 protected:
  CircleHighlight() { SetPasses(Engine::FramePass::Update); }
  CircleHighlight(const CircleHighlight&) = default;

  void SetTarget(Engine::UI::UiTransform* p_TargetRect, float scaler, bool reloadMaterial);
  void StopAnimation() { isRest = false; }
  // The material of the image on this object, kept from now on.
  void TakeMaterial();
  void OnUpdate() override;

  Engine::Vector3 _corners[4];
  float _radius = 0;
  std::string _material;  // the material's name
  float _currentRadius = 0;
  Engine::ObjectRef<Engine::UI::Canvas> canvas;
  Engine::ObjectRef<Engine::UI::UiTransform> m_TargetRect;
  float _shrinkVelocity = 0;
  bool isRest = false;
};

}  // namespace Kavra::Game
