#pragma once
// Registers the update component and the update screen with the engine's component registry, as "Updater"
// and "UpdateScreen" with their scene settings. Call again after the engine's state is reset.

namespace Kavra::Core {

void RegisterUpdateComponents();

}  // namespace Kavra::Core
