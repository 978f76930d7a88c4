#pragma once
// The tutorial guide's masks.
//
//   GuideOutMask          a maskable graphic over its rect with a rectangular hole cut around a target
//                         element (game/effects/hollow_frame.h). As a raycast filter it takes every event
//                         outside the hole that its highlight takes, lets events through the hole, and runs
//                         its callback once per enable period when the primary button is released in the hole.
//   GuidCircleShaderMask  the highlight (game/effects/circle_highlight.h) on the guide canvas
//                         ("Guide_Canvas", or the root of its own hierarchy when _isNoAct is set).
//
// Game code drives them through SetAction and SetNewHollowOutRect.

#include <functional>

#include "engine/object_ref.h"
#include "engine/transform.h"
#include "game/effects/circle_highlight.h"
#include "game/effects/hollow_frame.h"
#include "ui/maskable_graphic.h"
#include "ui/raycast_filter.h"

namespace Kavra::Game {

class GuidCircleShaderMask : public Engine::Clonable<GuidCircleShaderMask, CircleHighlight> {
 public:
  bool _isNoAct = false;

  void SetMaskHollowRect(Engine::UI::UiTransform* p_TargetRect) { SetTarget(p_TargetRect, 1, true); }
  // Opens the highlight over everything; the last target stays.
  void SetNewHollowOutRect();

 protected:
  void OnWake() override;
};

class GuideOutMask : public Engine::Clonable<GuideOutMask, Engine::UI::MaskableGraphic>,
                     public Engine::UI::RaycastFilter {
 public:
  void SetAction(std::function<void()> action) { _action = std::move(action); }
  // Cuts the hole around `rt` (none removes it) and aims the highlight at `sizeRT`, or at `rt` without one.
  void SetNewHollowOutRect(Engine::UI::UiTransform* rt, Engine::UI::UiTransform* sizeRT = nullptr);
  void CalcBounds();
  bool IsRaycastLocationValid(Engine::Vector2 sp, const Engine::Component* eventCamera) override;

  const HollowFrame& Frame() const { return frame_; }
  Engine::Transform* Circle() const { return _circle.Get(); }
  Engine::ObjectRef<GuidCircleShaderMask> CircleShaderScript;  // stored setting; must be set

 protected:
  void OnWake() override;
  void OnEnabled() override;
  void OnPopulateMesh(Engine::UI::MeshBuilder& mesh) override;

 private:
  Engine::ObjectRef<Engine::UI::UiTransform> inner_trans;
  Engine::ObjectRef<Engine::UI::UiTransform> outer_trans;
  Engine::ObjectRef<Engine::Transform> _circle;
  std::function<void()> _action;
  bool _pointTouch = false;
  HollowFrame frame_;
  bool missingHighlightLogged_ = false;
};

}  // namespace Kavra::Game
