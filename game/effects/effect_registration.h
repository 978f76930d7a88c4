#pragma once
// Makes the interface effects placeable in scene files and findable by their managed faces
// (Engine::ComponentRegistry, under their class names; "UI.ClickHuaBan" for the tap effect). Idempotent.

namespace Kavra::Game {

void RegisterEffectComponents();

}  // namespace Kavra::Game
