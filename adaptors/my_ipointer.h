#pragma once
// MyIPointer: the pointer extension point. Each pointer click, down, up and exit event writes
// "触发 OnPointerDown" (… Up, Exit, Click) to the engine's log as a plain message, whatever the framework's
// log switches say, then goes to the hook KOnPointerDown (… ), which does nothing here. When the component
// itself wakes it warns "”触发被唤醒" through the framework's log (only while OpenLog is on); adaptors
// hosting a managed object have their own wake-up instead.

#include "engine/component.h"
#include "ui/event_handlers.h"

namespace Kavra::Adaptors {

class MyIPointer : public Engine::Component,
                   public Engine::UI::PointerClickHandler,
                   public Engine::UI::PointerDownHandler,
                   public Engine::UI::PointerUpHandler,
                   public Engine::UI::PointerExitHandler {
 public:
  MyIPointer() = default;

  void OnPointerClick(Engine::UI::PointerEventData& eventData) override;
  void OnPointerDown(Engine::UI::PointerEventData& eventData) override;
  void OnPointerUp(Engine::UI::PointerEventData& eventData) override;
  void OnPointerExit(Engine::UI::PointerEventData& eventData) override;
  virtual void KOnPointerDown(Engine::UI::PointerEventData&) {}
  virtual void KOnPointerUp(Engine::UI::PointerEventData&) {}
  virtual void KOnPointerExit(Engine::UI::PointerEventData&) {}
  virtual void KOnPointerClick(Engine::UI::PointerEventData&) {}

 protected:
  MyIPointer(const MyIPointer&) = default;
  void OnWake() override;
};

}  // namespace Kavra::Adaptors
