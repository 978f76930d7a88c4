/*
 * Ties two component types to their registry names and settings readers.
 */
#include "content/update_components.h"

#include "content/update_screen.h"
#include "content/updater.h"
#include "engine/component_registry.h"

namespace Kavra::Core {

void RegisterUpdateComponents() {
  // Bound by reference, so neither registration lands in a copy.
  auto& registry = Engine::ComponentRegistry::Get();
  registry.Register<Updater>("Updater", &Updater::ReadSettings);
  registry.Register<UpdateScreen>("UpdateScreen", &UpdateScreen::ReadSettings);
}

}  // namespace Kavra::Core
