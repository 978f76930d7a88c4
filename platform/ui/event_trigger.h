/*
 * Turns each handler call into Run with the matching kind, and Run picks the entries to invoke.
 * Since the class implements every handler interface, EventDispatch finds a handler here for any
 * kind, with or without a matching entry. Entries are held by shared pointers, so Run can keep
 * them alive while callbacks edit the list.
 */
#pragma once
// EventTrigger: a per-object list of entries, each an event kind with a callback; every event of a kind
// the object receives runs the callbacks of that kind's entries, in entry order. Entries may be added
// and removed from inside callbacks. A clone starts with no entries (callbacks are closures over the
// original).

#include <memory>
#include <vector>

#include "engine/component.h"
#include "ui/event_handlers.h"
#include "ui/event_kind.h"
#include "ui/listener_list.h"

namespace Engine::UI {

// An active, enabled trigger ends the climb of FindHandler at its object. With a single
// PointerClick entry it still takes scrolls and drags that would otherwise reach a handler further
// up.
class EventTrigger : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public DragHandler,
                     public DropHandler,
                     public ScrollHandler,
                     public UpdateSelectedHandler,
                     public SelectHandler,
                     public DeselectHandler,
                     public MoveHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public EndDragHandler,
                     public SubmitHandler,
                     public CancelHandler {
 public:
  struct Entry {
    explicit Entry(EventKind k) : kind(k) {}
    EventKind kind;
    // Takes the base type whatever the kind, so a callback that needs the pointer position must
    // cast the data down.
    ListenerList<BaseEventData&> callback;
  };

  EventTrigger() { SetPasses(FramePass::None); }
  // Copies only the Component base. Copying entries_ too would share the Entry objects, and a
  // change to one trigger's callbacks would show in the other.
  EventTrigger(const EventTrigger& other) : Component(other) {}
  std::unique_ptr<Component> Clone() const override { return std::make_unique<EventTrigger>(*this); }

  // The entry lives on the heap, so the returned reference survives growth of the list, until the
  // entry is removed and no running Run holds it.
  Entry& AddEntry(EventKind kind);
  // Matches by address, not by kind, so one of several entries of the same kind can be removed.
  // False when the entry is not in this list.
  bool RemoveEntry(const Entry& entry);
  const std::vector<std::shared_ptr<Entry>>& Entries() const { return entries_; }

  void OnPointerEnter(PointerEventData& d) override { Run(EventKind::PointerEnter, d); }
  void OnPointerExit(PointerEventData& d) override { Run(EventKind::PointerExit, d); }
  void OnPointerDown(PointerEventData& d) override { Run(EventKind::PointerDown, d); }
  void OnPointerUp(PointerEventData& d) override { Run(EventKind::PointerUp, d); }
  void OnPointerClick(PointerEventData& d) override { Run(EventKind::PointerClick, d); }
  void OnDrag(PointerEventData& d) override { Run(EventKind::Drag, d); }
  void OnDrop(PointerEventData& d) override { Run(EventKind::Drop, d); }
  void OnScroll(PointerEventData& d) override { Run(EventKind::Scroll, d); }
  void OnUpdateSelected(BaseEventData& d) override { Run(EventKind::UpdateSelected, d); }
  void OnSelect(BaseEventData& d) override { Run(EventKind::Select, d); }
  void OnDeselect(BaseEventData& d) override { Run(EventKind::Deselect, d); }
  void OnMove(AxisEventData& d) override { Run(EventKind::Move, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Run(EventKind::InitializePotentialDrag, d); }
  void OnBeginDrag(PointerEventData& d) override { Run(EventKind::BeginDrag, d); }
  void OnEndDrag(PointerEventData& d) override { Run(EventKind::EndDrag, d); }
  void OnSubmit(BaseEventData& d) override { Run(EventKind::Submit, d); }
  void OnCancel(BaseEventData& d) override { Run(EventKind::Cancel, d); }

 private:
  void Run(EventKind kind, BaseEventData& data);

  // Order matters: Run invokes matching entries from first to last.
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace Engine::UI
