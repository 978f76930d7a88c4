/*
 * Chooses at the start of a drag whether this view or an enclosing one handles it, then sends the
 * later events the same way. OnBeginDrag stores the outer view and the drag's main axis, and the
 * other handlers read that choice through Routed.
 */
#include "game/effects/custom_scroll_rect.h"

#include <cmath>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "ui/event_dispatch.h"

namespace Kavra::Game {

using Engine::UI::EventDispatch;
using Engine::UI::EventKind;

void CustomScrollRect::OnBeginDrag(Engine::UI::PointerEventData& eventData) {
  // The search starts at the parent because it includes the object it starts from, and would
  // otherwise find this view itself.
  if (Engine::Transform* parent = GetTransform().Parent())
    m_Parent = parent->Owner().GetComponentInParent<CustomScrollRect>();
  if (Engine::UI::ScrollRect* outer = m_Parent.Get()) {
    // A delta of (3, -8) is vertical, and a tie also counts as vertical.
    m_BeginDragDirection =
        std::fabs(eventData.delta.x) <= std::fabs(eventData.delta.y) ? Direction::Vertical : Direction::Horizontal;
    if (m_BeginDragDirection != m_Direction) {
      EventDispatch::Execute(outer->Owner(), EventKind::BeginDrag, eventData);
      return;
    }
  }
  ScrollRect::OnBeginDrag(eventData);
}

void CustomScrollRect::OnDrag(Engine::UI::PointerEventData& eventData) {
  if (Routed())
    EventDispatch::Execute(m_Parent.Get()->Owner(), EventKind::Drag, eventData);
  else
    ScrollRect::OnDrag(eventData);
}

void CustomScrollRect::OnEndDrag(Engine::UI::PointerEventData& eventData) {
  if (Routed())
    EventDispatch::Execute(m_Parent.Get()->Owner(), EventKind::EndDrag, eventData);
  else
    ScrollRect::OnEndDrag(eventData);
}

void CustomScrollRect::OnScroll(Engine::UI::PointerEventData& eventData) {
  // The axis of the last drag begun decides here, as ending a drag does not reset it.
  if (Routed())
    EventDispatch::Execute(m_Parent.Get()->Owner(), EventKind::Scroll, eventData);
  else
    ScrollRect::OnScroll(eventData);
}

}  // namespace Kavra::Game
