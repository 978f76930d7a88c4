/*
 * Each update pass handles pointer events first, then updates the selected object.
 */
#include "ui/input_module.h"

#include "ui/event_system.h"
#include "ui/input.h"

namespace Engine::UI {

void InputModule::OnUpdate() {
  EventSystem::Process(Input::PointerPosition(), Input::PrimaryButton());
  EventSystem::UpdateSelected();
}

}  // namespace Engine::UI
