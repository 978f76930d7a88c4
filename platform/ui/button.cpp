/*
 * Pointer clicks and submits both go through Click, which does nothing while not interactable.
 */
#include "ui/button.h"

namespace Engine::UI {

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick_.Invoke();
  return true;
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left) Click();
}

}  // namespace Engine::UI
