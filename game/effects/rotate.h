#pragma once
// Rotate: spins its object about the world y axis at 100 degrees per second of game time.

#include "engine/component.h"
#include "engine/game_time.h"
#include "engine/transform.h"
#include "engine/vector3.h"

namespace Kavra::Game {

class Rotate : public Engine::Clonable<Rotate> {
 public:
  Rotate() { SetPasses(Engine::FramePass::Update); }
  Engine::Vector3 angle;

 protected:
  void OnStart() override { angle = GetTransform().EulerAngles(); }
  void OnUpdate() override {
    angle.y += Engine::Time::DeltaTime() * 100;
    GetTransform().SetEulerAngles(angle);
  }
};

}  // namespace Kavra::Game
