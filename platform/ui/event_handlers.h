#pragma once
// Handler interfaces: a component that implements one receives that kind of event when the event system
// delivers it to the component's object (while the component is active and enabled).

#include "ui/event_data.h"

namespace Engine::UI {

#define KAVRA_UI_HANDLER(Interface, Method, Data) \
  class Interface {                               \
   public:                                        \
    virtual ~Interface() = default;               \
    virtual void Method(Data& eventData) = 0;     \
  };

KAVRA_UI_HANDLER(PointerEnterHandler, OnPointerEnter, PointerEventData)
KAVRA_UI_HANDLER(PointerExitHandler, OnPointerExit, PointerEventData)
KAVRA_UI_HANDLER(PointerDownHandler, OnPointerDown, PointerEventData)
KAVRA_UI_HANDLER(PointerUpHandler, OnPointerUp, PointerEventData)
KAVRA_UI_HANDLER(PointerClickHandler, OnPointerClick, PointerEventData)
KAVRA_UI_HANDLER(InitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
KAVRA_UI_HANDLER(BeginDragHandler, OnBeginDrag, PointerEventData)
KAVRA_UI_HANDLER(DragHandler, OnDrag, PointerEventData)
KAVRA_UI_HANDLER(EndDragHandler, OnEndDrag, PointerEventData)
KAVRA_UI_HANDLER(DropHandler, OnDrop, PointerEventData)
KAVRA_UI_HANDLER(ScrollHandler, OnScroll, PointerEventData)
KAVRA_UI_HANDLER(UpdateSelectedHandler, OnUpdateSelected, BaseEventData)
KAVRA_UI_HANDLER(SelectHandler, OnSelect, BaseEventData)
KAVRA_UI_HANDLER(DeselectHandler, OnDeselect, BaseEventData)
KAVRA_UI_HANDLER(MoveHandler, OnMove, AxisEventData)
KAVRA_UI_HANDLER(SubmitHandler, OnSubmit, BaseEventData)
KAVRA_UI_HANDLER(CancelHandler, OnCancel, BaseEventData)

#undef KAVRA_UI_HANDLER

}  // namespace Engine::UI
