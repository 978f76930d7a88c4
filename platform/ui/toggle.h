#pragma once
// Toggle: an on/off control. A click (or submit) flips it; OnValueChanged gets the new state whenever it
// changes, unless set without notification. Its checkmark graphic is faded in and out with the state.

#include "ui/listener_list.h"
#include "ui/selectable.h"

namespace Engine::UI {

class Toggle : public Clonable<Toggle, Selectable>, public PointerClickHandler, public SubmitHandler {
 public:
  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ListenerList<bool>& OnValueChanged() { return onValueChanged_; }
  Graphic* Checkmark() const { return checkmark_.Get(); }
  void SetCheckmark(Graphic* graphic);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData&) override { Flip(); }
  void RemapReferences(const CloneMap& map) override;

 private:
  void Set(bool on, bool notify);
  void Flip();
  void ShowCheckmark() const;

  bool isOn_ = false;
  ObjectRef<Graphic> checkmark_;
  ListenerList<bool> onValueChanged_;
};

}  // namespace Engine::UI
