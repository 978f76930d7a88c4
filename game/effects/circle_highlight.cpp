/*
 * Places a circular highlight on a target and animates it by writing two properties of a shared
 * material. SetTarget works out the centre and the final radius in canvas space, and the per-frame
 * update then damps the shown radius towards it. Both reach the material through its stored name,
 * so without a material the numbers still advance but nothing is drawn from them. The raycast test
 * uses the target's rect, not the circle.
 */
#include "game/effects/circle_highlight.h"

#include <algorithm>

#include "engine/game_time.h"
#include "engine/log.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"
#include "engine/smooth_damp.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/material.h"
#include "ui/rect_geometry.h"
#include "ui/ui_transform.h"

namespace Kavra::Game {

namespace {
constexpr float kOpen = 2500;
}

Engine::Vector2 CircleHighlight::WorldToCanvasPos(const Engine::UI::Canvas* canvas, Engine::Vector3 world) {
  const Engine::UI::UiTransform* rect = canvas ? Engine::UI::UiTransformOf(canvas->Owner()) : nullptr;
  Engine::Vector2 local;
  const Engine::Camera* camera = canvas ? canvas->Owner().GetComponent<Engine::Camera>() : nullptr;
  if (rect == nullptr || !Engine::UI::ScreenPointToLocal(*rect, {world.x, world.y}, camera, local)) {
    Engine::Debug::LogError("The highlight has no canvas rect to place the point in; it stays at the origin.");
    return {};
  }
  return local;
}

// Looks the material up by name on each call instead of holding a pointer, so callers must handle
// null.
Engine::UI::Material* CircleHighlight::HighlightMaterial() const {
  return _material.empty() ? nullptr : Engine::UI::Material::Find(_material);
}

void CircleHighlight::TakeMaterial() {
  const auto* image = Owner().GetComponent<Engine::UI::Image>();
  _material = image ? image->Material() : std::string();
}

// A null target or canvas returns before anything changes, so an earlier target and its animation
// carry on. Despite its name, isRest is true while the radius is animating.
void CircleHighlight::SetTarget(Engine::UI::UiTransform* p_TargetRect, float scaler, bool reloadMaterial) {
  Engine::UI::Canvas* c = canvas.Get();
  if (p_TargetRect == nullptr || c == nullptr) return;
  isRest = false;
  m_TargetRect = p_TargetRect;

  // Corners run from bottom left through top left and top right to bottom right, so 0 and 2 span
  // the diagonal.
  p_TargetRect->GetWorldCorners(_corners);
  const Engine::Vector2 lb = WorldToCanvasPos(c, _corners[0]);
  const Engine::Vector2 rt = WorldToCanvasPos(c, _corners[2]);
  // A 300 x 400 target has a diagonal of 500, so with scaler 1 the radius is about 167. That is
  // less than the half diagonal of 250, so the circle does not reach the target's corners.
  _radius = Engine::Vector2::Distance(lb, rt) / 3.0f * scaler;

  const Engine::Vector3 centreWorld(_corners[0].x + (_corners[3].x - _corners[0].x) * 0.5f,
                                    _corners[0].y + (_corners[1].y - _corners[0].y) * 0.5f, 0);
  const Engine::Vector2 centre = WorldToCanvasPos(c, centreWorld);
  if (reloadMaterial || _material.empty()) TakeMaterial();
  Engine::UI::Material* material = HighlightMaterial();
  if (material) material->SetVector("_Center", {centre.x, centre.y, 0, 0});

  // Starts the shrink from a radius that takes in the whole canvas. With the centre in the middle
  // of a 1920 x 1080 canvas the corner distance is about 1101, and a larger radius left from
  // before is kept.
  if (const Engine::UI::UiTransform* canvasRect = Engine::UI::UiTransformOf(c->Owner())) {
    Engine::Vector3 corners[4];
    canvasRect->GetWorldCorners(corners);
    for (const Engine::Vector3& corner : corners)
      _currentRadius = std::max(_currentRadius, Engine::Vector2::Distance(WorldToCanvasPos(c, corner), centre));
  }
  if (material) material->SetFloat("_Slider", kOpen);
  isRest = true;
}

void CircleHighlight::OnUpdate() {
  if (!isRest) return;
  // SmoothDamp keeps its speed in _shrinkVelocity between frames, so the field must not be used
  // for anything else.
  const float next =
      Engine::Math::SmoothDamp(_currentRadius, _radius, _shrinkVelocity, _shrinkTime, Engine::Time::DeltaTime());
  // Skips the material write once the radius has settled. isRest stays true, so a later change of
  // _radius is followed without a restart.
  if (Engine::Math::Approximately(next, _currentRadius)) return;
  _currentRadius = next;
  if (Engine::UI::Material* material = HighlightMaterial()) material->SetFloat("_Slider", _currentRadius);
}

// True means the image takes the event. Without a target it takes them all.
bool CircleHighlight::IsRaycastLocationValid(Engine::Vector2 sp, const Engine::Component* eventCamera) {
  const Engine::UI::UiTransform* target = m_TargetRect.Get();
  return target == nullptr || !Engine::UI::ContainsScreenPoint(*target, sp, Engine::UI::AsCamera(eventCamera));
}

}  // namespace Kavra::Game
