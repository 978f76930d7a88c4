#pragma once
// CustomScrollRect: a scroll view inside another one. A drag that begins across its own direction (mostly
// vertical in a horizontal view, or the other way) goes, with its drag and end, and scrolls during it, to
// the nearest enclosing CustomScrollRect's object instead; others it handles itself.

#include "engine/object_ref.h"
#include "ui/scroll_rect.h"

namespace Kavra::Game {

class CustomScrollRect : public Engine::Clonable<CustomScrollRect, Engine::UI::ScrollRect> {
 public:
  enum class Direction { Horizontal = 0, Vertical = 1 };

  void OnBeginDrag(Engine::UI::PointerEventData& eventData) override;
  void OnDrag(Engine::UI::PointerEventData& eventData) override;
  void OnEndDrag(Engine::UI::PointerEventData& eventData) override;
  void OnScroll(Engine::UI::PointerEventData& eventData) override;
  Direction GetDirection() const { return m_Direction; }

 protected:
  void OnWake() override { m_Direction = horizontal ? Direction::Horizontal : Direction::Vertical; }

 private:
  bool Routed() const { return m_Parent.Get() != nullptr && m_BeginDragDirection != m_Direction; }

  Engine::ObjectRef<Engine::UI::ScrollRect> m_Parent;  // the enclosing CustomScrollRect
  Direction m_Direction = Direction::Horizontal;
  Direction m_BeginDragDirection = Direction::Horizontal;
};

}  // namespace Kavra::Game
