/*
 * Derives a control's state from its flags, and handles selection and left-button presses.
 */
#include "ui/selectable.h"

#include "engine/scene_object.h"
#include "ui/event_system.h"
#include "ui/graphic.h"

namespace Engine::UI {

Selectable::State Selectable::CurrentState() const {
  // The first match wins: a control both pressed and selected is Pressed, and one that is not
  // interactable is Disabled whatever its flags.
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_) return State::Pressed;
  if (hasSelection_) return State::Selected;
  return pointerInside_ ? State::Highlighted : State::Normal;
}

void Selectable::Select() {
  if (IsActiveAndEnabled()) EventSystem::SetSelected(&Owner());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !IsInteractable()) return;
  EventSystem::SetSelected(&Owner());
  pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  // Interactability is not checked here, so a control disabled during a press is still released.
  if (eventData.button == PointerButton::Left) pointerDown_ = false;
}

}  // namespace Engine::UI
