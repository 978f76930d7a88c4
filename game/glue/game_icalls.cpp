/*
 * Fills the given registry by calling the four area registration functions in turn.
 */
#include "game/glue/game_icalls.h"

namespace Kavra::Game {

void RegisterGameIcalls(Runtime::IcallRegistry& registry) {
  RegisterTableIcalls(registry);
  RegisterBattleIcalls(registry);
  RegisterEffectIcalls(registry);
  RegisterLocalizationIcalls(registry);
}

}  // namespace Kavra::Game
