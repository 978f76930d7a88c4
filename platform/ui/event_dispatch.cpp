/*
 * For each component of an object, delivers an event in two ways: through the kind's interface,
 * found by dynamic_cast, and then as a message by name. Execute wraps the data in a typed pointer
 * and walks a snapshot of the components. HasHandler makes the same cast without calling, and
 * FindHandler repeats that test up the parent chain. ExecuteHierarchy joins them: it picks the
 * target first, then delivers once.
 */
#include "ui/event_dispatch.h"

#include <any>
#include <string>

#include "engine/exception.h"
#include "engine/guarded_call.h"
#include "engine/scratch.h"
#include "ui/event_handlers.h"

namespace Engine::UI {
namespace {

// Whether `c` implements the kind's handler; with `data`, also calls it. `data` has the kind's data type.
bool Handle(Component& c, EventKind kind, BaseEventData* data) {
// The static_cast is unchecked: it relies on Execute having matched the data with the kind through
// MessageArgument. Each case returns, so none falls through into the next.
#define KAVRA_HANDLE(Kind, Interface, Method, Data)              \
  case EventKind::Kind:                                          \
    if (auto* h = dynamic_cast<Interface*>(&c)) {                \
      if (data != nullptr) h->Method(static_cast<Data&>(*data)); \
      return true;                                               \
    }                                                            \
    return false;
  switch (kind) {
    KAVRA_HANDLE(PointerEnter, PointerEnterHandler, OnPointerEnter, PointerEventData)
    KAVRA_HANDLE(PointerExit, PointerExitHandler, OnPointerExit, PointerEventData)
    KAVRA_HANDLE(PointerDown, PointerDownHandler, OnPointerDown, PointerEventData)
    KAVRA_HANDLE(PointerUp, PointerUpHandler, OnPointerUp, PointerEventData)
    KAVRA_HANDLE(PointerClick, PointerClickHandler, OnPointerClick, PointerEventData)
    KAVRA_HANDLE(Drag, DragHandler, OnDrag, PointerEventData)
    KAVRA_HANDLE(Drop, DropHandler, OnDrop, PointerEventData)
    KAVRA_HANDLE(Scroll, ScrollHandler, OnScroll, PointerEventData)
    KAVRA_HANDLE(UpdateSelected, UpdateSelectedHandler, OnUpdateSelected, BaseEventData)
    KAVRA_HANDLE(Select, SelectHandler, OnSelect, BaseEventData)
    KAVRA_HANDLE(Deselect, DeselectHandler, OnDeselect, BaseEventData)
    KAVRA_HANDLE(Move, MoveHandler, OnMove, AxisEventData)
    KAVRA_HANDLE(InitializePotentialDrag, InitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
    KAVRA_HANDLE(BeginDrag, BeginDragHandler, OnBeginDrag, PointerEventData)
    KAVRA_HANDLE(EndDrag, EndDragHandler, OnEndDrag, PointerEventData)
    KAVRA_HANDLE(Submit, SubmitHandler, OnSubmit, BaseEventData)
    KAVRA_HANDLE(Cancel, CancelHandler, OnCancel, BaseEventData)
  }
#undef KAVRA_HANDLE
  // Reached only by a number that is none of the named kinds.
  return false;
}

// The message argument: a pointer of the kind's data type.
std::any MessageArgument(EventKind kind, BaseEventData& data) {
  // any_cast matches the stored type exactly, so the pointer is stored as the kind's own type. A
  // Select event given PointerEventData still travels as BaseEventData*.
  switch (DataTypeOf(kind)) {
    case EventDataType::Pointer:
      if (auto* p = dynamic_cast<PointerEventData*>(&data)) return p;
      break;
    case EventDataType::Axis:
      if (auto* a = dynamic_cast<AxisEventData*>(&data)) return a;
      break;
    case EventDataType::Base: return &data;
  }
  // A Move event given PointerEventData ends here, because the cast to AxisEventData yields null.
  throw Exception::Argument("The event " + std::string(EventKindName(kind)) + " was given event data of another type.");
}

}  // namespace

bool EventDispatch::Execute(SceneObject& target, EventKind kind, BaseEventData& data) {
  // Built before the activity test, so data of the wrong type throws even for an inactive target.
  const std::any argument = MessageArgument(kind, data);
  if (!target.ActiveInHierarchy()) return false;
  const std::string_view message = EventMessageName(kind);
  // Handlers may add, remove or destroy components: walk a snapshot; destroyed memory outlives the scope.
  CallbackScope scope;
  ScratchVector<Component*> targets;
  for (size_t i = 0; i < target.ComponentCount(); ++i) targets->push_back(&target.ComponentAt(i));
  bool handled = false;
  for (Component* c : *targets) {
    if (!c->IsActiveAndEnabled()) continue;
    // The call stands left of || so that it runs even when an earlier component handled the event.
    // If it throws, the assignment is skipped and the earlier result stays.
    GuardedCall(c, [&] { handled = Handle(*c, kind, &data) || handled; });
    // The handler may have disabled its own component, which then gets no message.
    if (!c->IsActiveAndEnabled()) continue;
    GuardedCall(c, [&] { handled = c->ReceiveMessage(message, MessageArgs(&argument, 1)) || handled; });
  }
  return handled;
}

bool EventDispatch::HasHandler(const SceneObject& object, EventKind kind) {
  if (!object.ActiveInHierarchy()) return false;
  for (size_t i = 0; i < object.ComponentCount(); ++i) {
    Component& c = object.ComponentAt(i);
    // Null data makes Handle test for the interface without calling it. A component that answers
    // only by name is not found here.
    if (c.IsActiveAndEnabled() && Handle(c, kind, nullptr)) return true;
  }
  return false;
}

SceneObject* EventDispatch::FindHandler(SceneObject& start, EventKind kind) {
  // The walk begins at the object itself, and inactive objects or disabled components are passed
  // over on the way up.
  for (Transform* t = &start.GetTransform(); t != nullptr; t = t->Parent())
    if (HasHandler(t->Owner(), kind)) return &t->Owner();
  return nullptr;
}

SceneObject* EventDispatch::ExecuteHierarchy(SceneObject& start, EventKind kind, BaseEventData& data) {
  SceneObject* handler = FindHandler(start, kind);
  SceneObject& target = handler != nullptr ? *handler : start;
  const bool answered = Execute(target, kind, data);
  // A handler that was found is returned whatever Execute reports, even if its call threw.
  return handler != nullptr ? handler : (answered ? &start : nullptr);
}

}  // namespace Engine::UI
