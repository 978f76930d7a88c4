/*
 * Ties each effect's C++ type to the name under which the component registry finds it. Scene files
 * refer to these names, so changing a string breaks the scenes that use it, while renaming a C++
 * class does not as long as its string stays.
 */
#include "game/effects/effect_registration.h"

#include "engine/component_registry.h"
#include "game/effects/background_adapter.h"
#include "game/effects/button_transition_scale.h"
#include "game/effects/circle_image.h"
#include "game/effects/click_hua_ban.h"
#include "game/effects/custom_scroll_rect.h"
#include "game/effects/guide_masks.h"
#include "game/effects/my_ui_polygon.h"
#include "game/effects/new_player_masks.h"
#include "game/effects/outline_self.h"
#include "game/effects/rotate.h"

namespace Kavra::Game {

void RegisterEffectComponents() {
  auto& registry = Engine::ComponentRegistry::Get();
  // The two highlight types are registered themselves; their base CircleHighlight has a protected
  // constructor and is not placeable.
  registry.Register<GuideOutMask>("GuideOutMask");
  registry.Register<GuidCircleShaderMask>("GuidCircleShaderMask");
  registry.Register<NewPlayerOutMask>("NewPlayerOutMask");
  registry.Register<NewPlayerCircleShaderMask>("NewPlayerCircleShaderMask");
  registry.Register<Outline_Self>("Outline_Self");
  registry.Register<ButtonTransition_Scale>("ButtonTransition_Scale");
  registry.Register<Rotate>("Rotate");
  // The namespace is part of this name and is written with a dot, unlike the C++ spelling.
  registry.Register<UI::ClickHuaBan>("UI.ClickHuaBan");
  registry.Register<MyUIPolygon>("MyUIPolygon");
  registry.Register<CircleImage>("CircleImage");
  registry.Register<CustomScrollRect>("CustomScrollRect");
  registry.Register<BackgroundAdapter>("BackgroundAdapter");
}

}  // namespace Kavra::Game
