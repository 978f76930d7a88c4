/*
 * Keeps an on/off state and mirrors it in the alpha of an optional graphic. Clicks and submits
 * both go through Flip, which does nothing while the control is not interactable.
 */
#include "ui/toggle.h"

#include "ui/graphic.h"

namespace Engine::UI {

void Toggle::SetCheckmark(Graphic* graphic) {
  checkmark_ = graphic;
  ShowCheckmark();
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  // The graphic is updated before listeners run, so they find state and checkmark in agreement.
  ShowCheckmark();
  if (notify) onValueChanged_.Invoke(on);
}

void Toggle::Flip() {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::ShowCheckmark() const {
  if (Graphic* g = checkmark_.Get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0, true);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left) Flip();
}

void Toggle::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  checkmark_ = map.Map(checkmark_);
}

}  // namespace Engine::UI
