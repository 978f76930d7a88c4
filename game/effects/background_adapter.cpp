/*
 * Fits a background by a uniform scale worked out from its size delta and the canvas scaler's
 * reference resolution. The scaler is looked up when first needed and again if the stored
 * reference goes null, so an object placed under a canvas later still starts to work.
 */
#include "game/effects/background_adapter.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "ui/ui_transform.h"

namespace Kavra::Game {

void BackgroundAdapter::UpdateScale() {
  if (_scaler.Get() == nullptr) _scaler = Owner().GetComponentInParent<Engine::UI::CanvasScaler>(true);
  const Engine::UI::CanvasScaler* scaler = _scaler.Get();
  const Engine::Vector2 reference = scaler ? scaler->referenceResolution : Engine::Vector2();
  if (scaler == nullptr || reference.x <= 0 || reference.y <= 0) {
    if (!missingLogged_)
      Engine::Debug::LogError("BackgroundAdapter needs a canvas scaler with a reference resolution above it.", this);
    missingLogged_ = true;
    return;
  }
  Engine::UI::UiTransform* rect = Engine::UI::UiTransformOf(Owner());
  if (rect == nullptr) return;
  // Size delta does not depend on the local scale, so running this each frame does not compound
  // it: 1200 x 1920 against 1000 x 2400 gives max(1.2, 0.8) = 1.2 each time.
  const float scale = std::max(rect->SizeDelta().x / reference.x, rect->SizeDelta().y / reference.y);
  rect->SetLocalScale({scale, scale, scale});
}

}  // namespace Kavra::Game
