#pragma once
// ScrollRect: a scroll view as data. Dragging or scrolling over it moves its content (a UiTransform) along
// the directions it scrolls in: a drag by the pointer's delta, a scroll by the wheel delta times the scroll
// sensitivity. There is no inertia, elasticity or clamping to the view.

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/vector2.h"
#include "ui/event_handlers.h"
#include "ui/ui_transform.h"

namespace Engine::UI {

class ScrollRect : public Clonable<ScrollRect>,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  ScrollRect() { SetPasses(FramePass::None); }

  bool horizontal = true;
  bool vertical = true;
  float scrollSensitivity = 1;
  UiTransform* Content() const { return content_.Get(); }
  void SetContent(UiTransform* content) { content_ = content; }
  bool IsDragging() const { return dragging_; }

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

 private:
  void Move(Vector2 delta);

  ObjectRef<UiTransform> content_;
  bool dragging_ = false;
};

}  // namespace Engine::UI
