#pragma once
// BackgroundAdapter: scales its rect each frame so that it covers the canvas scaler's reference resolution:
// scale = the larger of size delta x / reference x and size delta y / reference y, on all three axes. The
// scaler is the nearest one from its own object upwards; without one it logs an error once and does nothing.

#include "engine/component.h"
#include "engine/object_ref.h"
#include "ui/canvas_scaler.h"

namespace Kavra::Game {

class BackgroundAdapter : public Engine::Clonable<BackgroundAdapter> {
 public:
  BackgroundAdapter() { SetPasses(Engine::FramePass::Update); }
  void UpdateScale();
  void OnStart() override { UpdateScale(); }

 protected:
  void OnUpdate() override { UpdateScale(); }

 private:
  Engine::ObjectRef<Engine::UI::CanvasScaler> _scaler;
  bool missingLogged_ = false;
};

}  // namespace Kavra::Game
