/*
 * Lays a mask with a movable hole over the screen and decides which pointer events it takes.
 * inner_trans holds the mode: empty means no hole, equal to outer_trans means fully open, and
 * another rect is the hole. The three area methods set it, ask for a rebuild and pass the matching
 * state to the highlight if there is one; OnPopulateMesh and IsRaycastLocationValid read it later.
 * OnWake sets outer_trans, which measuring a hole needs.
 */
#include "game/effects/new_player_masks.h"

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
constexpr float kOpen = 1500;
}

// --- NewPlayerCircleShaderMask --------------------------------------------------------------------------------

void NewPlayerCircleShaderMask::OnWake() {
  if (GetCanvas() == nullptr) {
    Engine::SceneObject* canvasObject = Engine::SceneObject::Find("NewPlayer_Canvas");
    SetCanvas(canvasObject ? canvasObject->GetComponent<Engine::UI::Canvas>() : nullptr);
  }
  TakeMaterial();
  if (Engine::UI::Material* material = HighlightMaterial()) {
    material->SetFloat("_Slider", kOpen);
    material->SetVector("_Center", {0, 0, 0, 0});
  }
}

void NewPlayerCircleShaderMask::SetNewHollowOutRect(int value) {
  StopAnimation();
  if (Engine::UI::Material* material = HighlightMaterial()) material->SetFloat("_Slider", static_cast<float>(value));
}

void NewPlayerCircleShaderMask::SetCenterVec(Engine::Vector3 center) {
  StopAnimation();
  if (Engine::UI::Material* material = HighlightMaterial())
    material->SetVector("_Center", {center.x, center.y, center.z, 0});
}

// --- NewPlayerOutMask -----------------------------------------------------------------------------------------

void NewPlayerOutMask::OnWake() {
  MaskableGraphic::OnWake();
  _circle = GetTransform().Find("Circle/Circle1");
  outer_trans = GetUiTransform();
  CalcBounds();
}

void NewPlayerOutMask::CalcBounds() {
  const Engine::UI::UiTransform* inner = inner_trans.Get();
  const Engine::UI::UiTransform* outer = outer_trans.Get();
  // Returning here keeps the corners of the last measured hole. The frame is a snapshot: a hole
  // that moves later needs another call, while the event test reads its current rect.
  if (inner == nullptr || outer == nullptr) return;
  frame_.Calc(*inner, *outer);
}

void NewPlayerOutMask::OnPopulateMesh(Engine::UI::MeshBuilder& mesh) {
  if (inner_trans.Get() == nullptr) {
    MaskableGraphic::OnPopulateMesh(mesh);
    return;
  }
  frame_.Populate(mesh, GetColor());
}

bool NewPlayerOutMask::IsRaycastLocationValid(Engine::Vector2 sp, const Engine::Component* eventCamera) {
  const Engine::UI::UiTransform* inner = inner_trans.Get();
  if (inner == nullptr) return true;
  // The fully open state is tested before the bounds, so points outside the overlay's rect pass
  // too and the callback does not run.
  if (inner == outer_trans.Get()) return false;
  if (!Engine::UI::ContainsScreenPoint(*inner, sp, Engine::UI::AsCamera(eventCamera))) return true;
  if (Engine::UI::Input::PrimaryButtonUp() && _action) _action();
  return false;
}

void NewPlayerOutMask::MarkForRebuild() {
  SetLayoutDirty();
  SetVerticesDirty();
  SetMaterialDirty();
}

void NewPlayerOutMask::SetCircleArea(Engine::UI::UiTransform* rt) {
  if (rt == nullptr) {
    Engine::Debug::LogError("SetCircleArea Param=rt is null");
    return;
  }
  inner_trans = rt;
  // The corners must be measured before the rebuild, because OnPopulateMesh draws from frame_ and
  // does not measure anything itself.
  CalcBounds();
  MarkForRebuild();
  if (NewPlayerCircleShaderMask* highlight = CircleShaderScript.Get()) highlight->SetMaskHollowRect(rt, 1);
}

void NewPlayerOutMask::ClearCircleArea() {
  // With no hole set, OnPopulateMesh falls back to the base mesh, so the corners left in frame_ do
  // no harm.
  inner_trans = nullptr;
  MarkForRebuild();
  if (NewPlayerCircleShaderMask* highlight = CircleShaderScript.Get()) {
    highlight->SetNewHollowOutRect(0);
    highlight->SetCenterVec({});
  }
}

void NewPlayerOutMask::MaxCircleArea() {
  inner_trans = outer_trans;
  MarkForRebuild();
  if (NewPlayerCircleShaderMask* highlight = CircleShaderScript.Get()) {
    highlight->SetNewHollowOutRect(static_cast<int>(kOpen));
    highlight->SetCenterVec({});
  }
}

}  // namespace Kavra::Game
