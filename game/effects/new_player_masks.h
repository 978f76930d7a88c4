#pragma once
// The new-player tutorial's masks: the same hole mesh, bounds and highlight as the guide masks
// (game/effects/guide_masks.h), with their own event rules and operations.
//
//   NewPlayerOutMask            no hole: takes every event; the hole is its own rect: lets every event
//                               through; otherwise takes events outside the hole and lets those inside pass,
//                               running its callback on every release of the primary button there
//   NewPlayerCircleShaderMask   the highlight on "NewPlayer_Canvas" (unless a canvas is set); it wakes open
//                               (radius 1500 around the canvas origin)
//
// Game code drives them through SetCircleArea, ClearCircleArea and MaxCircleArea.

#include <functional>

#include "engine/object_ref.h"
#include "engine/transform.h"
#include "engine/vector3.h"
#include "game/effects/circle_highlight.h"
#include "game/effects/hollow_frame.h"
#include "ui/maskable_graphic.h"
#include "ui/raycast_filter.h"

namespace Kavra::Game {

class NewPlayerCircleShaderMask : public Engine::Clonable<NewPlayerCircleShaderMask, CircleHighlight> {
 public:
  // The material is taken from the image only when none is known yet.
  void SetMaskHollowRect(Engine::UI::UiTransform* p_TargetRect, float scaler) {
    SetTarget(p_TargetRect, scaler, false);
  }
  void SetNewHollowOutRect(int value);
  void SetCenterVec(Engine::Vector3 center);

 protected:
  void OnWake() override;
};

class NewPlayerOutMask : public Engine::Clonable<NewPlayerOutMask, Engine::UI::MaskableGraphic>,
                         public Engine::UI::RaycastFilter {
 public:
  // Makes `rt` the hole and aims the highlight at it; logs an error and changes nothing without one.
  void SetCircleArea(Engine::UI::UiTransform* rt);
  // No hole (a plain rect), highlight closed at the origin.
  void ClearCircleArea();
  // The whole overlay is the hole; the mesh keeps the previous hole's frame.
  void MaxCircleArea();
  void CalcBounds();
  bool IsRaycastLocationValid(Engine::Vector2 sp, const Engine::Component* eventCamera) override;

  const HollowFrame& Frame() const { return frame_; }
  Engine::ObjectRef<NewPlayerCircleShaderMask> CircleShaderScript;  // stored setting; must be set
  // Nothing in the game sets it; offered for hosts that want the tap in the hole.
  std::function<void()> _action;

 protected:
  void OnWake() override;
  void OnPopulateMesh(Engine::UI::MeshBuilder& mesh) override;

 private:
  void MarkForRebuild();

  Engine::ObjectRef<Engine::UI::UiTransform> inner_trans;
  Engine::ObjectRef<Engine::UI::UiTransform> outer_trans;
  Engine::ObjectRef<Engine::Transform> _circle;
  HollowFrame frame_;
};

}  // namespace Kavra::Game
