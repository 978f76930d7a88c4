#pragma once
// The internal calls behind the framework facade's game classes (data tables, frame actions, path search,
// seeded random, tutorial masks, polygon, localisation). Whoever boots the runtime registers them beside the
// framework's own.

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Game {

void RegisterGameIcalls(Runtime::IcallRegistry& registry);

// The tables, one per area.
void RegisterTableIcalls(Runtime::IcallRegistry& registry);
void RegisterBattleIcalls(Runtime::IcallRegistry& registry);
void RegisterEffectIcalls(Runtime::IcallRegistry& registry);  // tutorial masks, polygon
void RegisterLocalizationIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Game
