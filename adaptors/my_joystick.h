#pragma once
// MyJoystick: the joystick extension point. The same three drag events as MyDarg reach the hooks
// KOnBeginDrag, KOnDrag and KOnEndDrag (declared in that order), which do nothing here.

#include "engine/component.h"
#include "ui/event_handlers.h"

namespace Kavra::Adaptors {

class MyJoystick : public Engine::Component,
                   public Engine::UI::BeginDragHandler,
                   public Engine::UI::DragHandler,
                   public Engine::UI::EndDragHandler {
 public:
  MyJoystick() = default;

  void OnBeginDrag(Engine::UI::PointerEventData& eventData) override { KOnBeginDrag(eventData); }
  void OnDrag(Engine::UI::PointerEventData& eventData) override { KOnDrag(eventData); }
  void OnEndDrag(Engine::UI::PointerEventData& eventData) override { KOnEndDrag(eventData); }
  virtual void KOnBeginDrag(Engine::UI::PointerEventData&) {}
  virtual void KOnDrag(Engine::UI::PointerEventData&) {}
  virtual void KOnEndDrag(Engine::UI::PointerEventData&) {}

 protected:
  MyJoystick(const MyJoystick&) = default;
};

}  // namespace Kavra::Adaptors
