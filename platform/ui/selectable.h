#pragma once
// Selectable: the base of the controls. It follows the pointer and the selection to know its state
// (there are no transitions to draw), and a press selects it.

#include "engine/component.h"
#include "engine/object_ref.h"
#include "ui/event_handlers.h"
#include "ui/graphic.h"

namespace Engine::UI {

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler,
                   public DeselectHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  // Interactable, and active and enabled.
  bool IsInteractable() const { return interactable_ && IsActiveAndEnabled(); }
  Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* graphic) { targetGraphic_ = graphic; }
  State CurrentState() const;
  // Makes this control's object the selected one.
  void Select();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData&) override { pointerInside_ = true; }
  void OnPointerExit(PointerEventData&) override { pointerInside_ = false; }
  void OnSelect(BaseEventData&) override { hasSelection_ = true; }
  void OnDeselect(BaseEventData&) override { hasSelection_ = false; }

  void RemapReferences(const CloneMap& map) override { targetGraphic_ = map.Map(targetGraphic_); }

 protected:
  Selectable() { SetPasses(FramePass::None); }
  Selectable(const Selectable& other)
      : Component(other), interactable_(other.interactable_), targetGraphic_(other.targetGraphic_) {}
  void OnDisabled() override { pointerDown_ = pointerInside_ = hasSelection_ = false; }

 private:
  bool interactable_ = true;
  ObjectRef<Graphic> targetGraphic_;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  bool hasSelection_ = false;
};

}  // namespace Engine::UI
