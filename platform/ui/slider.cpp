/*
 * Holds a number within limits and derives it from pointer positions. Changes to the limits, the
 * rounding or the value all end in Set, which clamps, compares with the stored value and then
 * notifies. Presses and drags get there through FollowPointer and SetNormalizedValue, so they
 * notify too.
 */
#include "ui/slider.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_transform.h"

namespace Engine::UI {

void Slider::SetMinValue(float value) {
  if (!std::isfinite(value)) return;
  minValue_ = value;
  Set(value_, true);
}

void Slider::SetMaxValue(float value) {
  if (!std::isfinite(value)) return;
  maxValue_ = value;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

float Slider::Clamp(float value) const {
  // The limits may be stored in either order, but std::clamp requires lo <= hi.
  const float lo = std::min(minValue_, maxValue_);
  const float hi = std::max(minValue_, maxValue_);
  value = std::clamp(value, lo, hi);
  return wholeNumbers_ ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
  if (!std::isfinite(value)) return;
  value = Clamp(value);
  // Compared after clamping, so dragging past an end notifies once at most.
  if (value == value_) return;
  value_ = value;
  if (notify) onValueChanged_.Invoke(value);
}

float Slider::NormalizedValue() const {
  const float range = maxValue_ - minValue_;
  // Also works for reversed limits: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return range == 0 ? 0 : std::clamp((value_ - minValue_) / range, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
  if (!std::isfinite(normalized)) return;
  SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::FollowPointer(const PointerEventData& eventData) {
  const UiTransform* rect = UiTransformOf(Owner());
  Vector2 local;
  if (rect == nullptr || !rect->ScreenPointToLocal(eventData.position, local)) return;
  const Rect r = rect->GetRect();
  // XMin is negative when the pivot is inside the rect: with width 200 and XMin -100, local x 50
  // gives 150 / 200 = 0.75.
  if (r.width > 0) SetNormalizedValue((local.x - r.XMin()) / r.width);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (eventData.button == PointerButton::Left && IsInteractable()) FollowPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left && IsInteractable()) FollowPointer(eventData);
}

}  // namespace Engine::UI
