#pragma once
// Slider: a value between a minimum and a maximum (whole numbers optional). Pressing or dragging the
// pointer across the slider's rect sets the value from the pointer's position, left (minimum) to right
// (maximum). OnValueChanged gets the new value whenever it changes, unless set without notification.

#include "ui/listener_list.h"
#include "ui/selectable.h"

namespace Engine::UI {

class Slider : public Clonable<Slider, Selectable>, public InitializePotentialDragHandler, public DragHandler {
 public:
  float MinValue() const { return minValue_; }
  void SetMinValue(float value);
  float MaxValue() const { return maxValue_; }
  void SetMaxValue(float value);
  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);

  float Value() const { return value_; }
  // Clamped to the range and rounded when whole numbers are on; a value that is not finite is ignored.
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // The value's place in the range, 0 to 1 (0 for an empty range).
  float NormalizedValue() const;
  void SetNormalizedValue(float normalized);
  ListenerList<float>& OnValueChanged() { return onValueChanged_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
  void OnDrag(PointerEventData& eventData) override;

 private:
  void Set(float value, bool notify);
  float Clamp(float value) const;
  void FollowPointer(const PointerEventData& eventData);

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  ListenerList<float> onValueChanged_;
};

}  // namespace Engine::UI
