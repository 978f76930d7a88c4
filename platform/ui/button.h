#pragma once
// Button: a control whose click (a pointer click with the primary button, or submit while selected)
// invokes OnClick's listeners. Click() does the same for code and tests.

#include "ui/listener_list.h"
#include "ui/selectable.h"

namespace Engine::UI {

class Button : public Clonable<Button, Selectable>, public PointerClickHandler, public SubmitHandler {
 public:
  ListenerList<>& OnClick() { return onClick_; }
  // Invokes the listeners when the button is interactable; returns whether it did.
  bool Click();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData&) override { Click(); }

 private:
  ListenerList<> onClick_;
};

}  // namespace Engine::UI
