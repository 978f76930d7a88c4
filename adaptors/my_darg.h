#pragma once
// MyDarg: the drag extension point. Its drag, begin-drag and end-drag events go to the overridable hooks
// KOnDrag, KOnBeginDrag and KOnEndDrag, which do nothing here; the adaptor of managed classes deriving
// from the facade's MyDarg overrides them (my_darg_adapter.h).

#include "engine/component.h"
#include "ui/event_handlers.h"

namespace Kavra::Adaptors {

class MyDarg : public Engine::Component,
               public Engine::UI::DragHandler,
               public Engine::UI::BeginDragHandler,
               public Engine::UI::EndDragHandler {
 public:
  MyDarg() = default;

  void OnDrag(Engine::UI::PointerEventData& eventData) override { KOnDrag(eventData); }
  void OnBeginDrag(Engine::UI::PointerEventData& eventData) override { KOnBeginDrag(eventData); }
  void OnEndDrag(Engine::UI::PointerEventData& eventData) override { KOnEndDrag(eventData); }
  virtual void KOnDrag(Engine::UI::PointerEventData&) {}
  virtual void KOnBeginDrag(Engine::UI::PointerEventData&) {}
  virtual void KOnEndDrag(Engine::UI::PointerEventData&) {}

 protected:
  MyDarg(const MyDarg&) = default;
};

}  // namespace Kavra::Adaptors
