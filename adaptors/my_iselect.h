#pragma once
// MyISelect: the selection extension point. Select and deselect events go to the hooks KOnSelect and
// KOnDeselect, which do nothing here.

#include "engine/component.h"
#include "ui/event_handlers.h"

namespace Kavra::Adaptors {

class MyISelect : public Engine::Component, public Engine::UI::SelectHandler, public Engine::UI::DeselectHandler {
 public:
  MyISelect() = default;

  void OnSelect(Engine::UI::BaseEventData& eventData) override { KOnSelect(eventData); }
  void OnDeselect(Engine::UI::BaseEventData& eventData) override { KOnDeselect(eventData); }
  virtual void KOnSelect(Engine::UI::BaseEventData&) {}
  virtual void KOnDeselect(Engine::UI::BaseEventData&) {}

 protected:
  MyISelect(const MyISelect&) = default;
};

}  // namespace Kavra::Adaptors
