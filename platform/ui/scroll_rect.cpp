/*
 * Moves a content rect by left-button drags and by the wheel, both through Move, which drops the
 * directions switched off. OnBeginDrag sets dragging_, OnDrag shifts the content only while it is
 * set, and OnEndDrag clears it.
 */
#include "ui/scroll_rect.h"

#include "ui/ui_transform.h"

namespace Engine::UI {

void ScrollRect::Move(Vector2 delta) {
  UiTransform* content = content_.Get();
  // Without content nothing moves, though the drag state still changes.
  if (content == nullptr) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  content->SetAnchoredPosition(content->AnchoredPosition() + delta);
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!dragging_ || eventData.button != PointerButton::Left) return;
  Move(eventData.delta);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
  // Wheel up moves the content down, as the view scrolls up.
  Move(Vector2(eventData.scrollDelta.x, -eventData.scrollDelta.y) * scrollSensitivity);
}

}  // namespace Engine::UI
