/*
 * Runs the guide's dimming mask and the circular highlight that goes with it. SetNewHollowOutRect
 * is the entry point: it stores the target, measures the hole, requests a rebuild and aims the
 * highlight. Pointer queries then go to the mask first, which decides inside the hole itself and
 * leaves points around it to the highlight. The tutorial callback also runs from such a query, not
 * from a click event.
 */
#include "game/effects/guide_masks.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "ui/canvas.h"
#include "ui/input.h"
#include "ui/material.h"
#include "ui/rect_geometry.h"
#include "ui/ui_transform.h"

namespace Kavra::Game {

namespace {
constexpr float kOpen = 2500;
}

// --- GuidCircleShaderMask -------------------------------------------------------------------------------------

void GuidCircleShaderMask::OnWake() {
  if (_isNoAct) {
    SetCanvas(GetTransform().Root().Owner().GetComponent<Engine::UI::Canvas>());
  } else {
    // If no such object is found the canvas is null, and SetTarget then does nothing.
    Engine::SceneObject* guide = Engine::SceneObject::Find("Guide_Canvas");
    SetCanvas(guide ? guide->GetComponent<Engine::UI::Canvas>() : nullptr);
  }
}

void GuidCircleShaderMask::SetNewHollowOutRect() {
  // Stops the shrink first, or the next update could overwrite the open radius.
  StopAnimation();
  if (Engine::UI::Material* material = HighlightMaterial()) material->SetFloat("_Slider", kOpen);
}

// --- GuideOutMask ---------------------------------------------------------------------------------------------

void GuideOutMask::OnWake() {
  MaskableGraphic::OnWake();
  _circle = GetTransform().Find("Circle/Circle1");
  outer_trans = GetUiTransform();
  // Needs outer_trans from the line above. Without a target yet it returns and leaves the frame as
  // it is.
  CalcBounds();
}

void GuideOutMask::OnEnabled() {
  MaskableGraphic::OnEnabled();
  // Allows the callback to run once more after each enable.
  _pointTouch = true;
}

// Measures the hole at the time of the call. A target that moves later needs another call, and the
// mesh must be marked dirty for the result to show.
void GuideOutMask::CalcBounds() {
  const Engine::UI::UiTransform* inner = inner_trans.Get();
  const Engine::UI::UiTransform* outer = outer_trans.Get();
  if (inner == nullptr || outer == nullptr) return;
  frame_.Calc(*inner, *outer);
}

void GuideOutMask::OnPopulateMesh(Engine::UI::MeshBuilder& mesh) {
  if (inner_trans.Get() == nullptr) {
    MaskableGraphic::OnPopulateMesh(mesh);
    return;
  }
  frame_.Populate(mesh, GetColor());
}

bool GuideOutMask::IsRaycastLocationValid(Engine::Vector2 sp, const Engine::Component* eventCamera) {
  const Engine::UI::UiTransform* inner = inner_trans.Get();
  // Without a hole the mask takes each event and does not ask the highlight.
  if (inner == nullptr) return true;
  if (Engine::UI::ContainsScreenPoint(*inner, sp, Engine::UI::AsCamera(eventCamera))) {
    if (Engine::UI::Input::PrimaryButtonUp() && _pointTouch) {
      // Cleared before the callback runs, so further queries during the same release, or from
      // within the callback, do not run it again.
      _pointTouch = false;
      if (_action) _action();
    }
    return false;
  }
  if (Engine::Transform* circle = _circle.Get()) {
    Engine::Transform* parent = circle->Parent();
    // Switches the circle back on when it was turned off under a parent that is itself active.
    if (parent != nullptr && parent->Owner().ActiveSelf() && !circle->Owner().ActiveSelf())
      circle->Owner().SetActive(true);
  }
  GuidCircleShaderMask* highlight = CircleShaderScript.Get();
  if (highlight == nullptr) {
    if (!missingHighlightLogged_)
      Engine::Debug::LogError("GuideOutMask has no CircleShaderScript; it takes the events around its hole.", this);
    missingHighlightLogged_ = true;
    return true;
  }
  // The highlight may be aimed at a different rect from the hole, so a point outside the hole but
  // inside that rect is let through as well.
  return highlight->IsRaycastLocationValid(sp, eventCamera);
}

void GuideOutMask::SetNewHollowOutRect(Engine::UI::UiTransform* rt, Engine::UI::UiTransform* sizeRT) {
  inner_trans = rt;
  CalcBounds();
  SetLayoutDirty();
  // Has OnPopulateMesh run again, which draws the newly measured frame.
  SetVerticesDirty();
  SetMaterialDirty();
  GuidCircleShaderMask* highlight = CircleShaderScript.Get();
  if (highlight == nullptr) return;
  if (inner_trans.Get() == nullptr)
    highlight->SetNewHollowOutRect();
  else
    highlight->SetMaskHollowRect(sizeRT != nullptr ? sizeRT : rt);
}

}  // namespace Kavra::Game
