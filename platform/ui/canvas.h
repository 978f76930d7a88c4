#pragma once
// Canvas: the root of an interface tree. Only screen-overlay canvases exist: a root canvas (one with no
// canvas above it) covers the screen, so its rect is the screen's (pixels, origin bottom-left); it is
// sized when it wakes and whenever the screen size changes. Graphics under canvases of a higher sorting
// order lie on top of the others; see ui/raycaster.h.

#include <cstdint>

#include "engine/component.h"

namespace Engine::UI {

class Canvas : public Clonable<Canvas> {
 public:
  Canvas() { SetPasses(FramePass::None); }

  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // Extra vertex channels the meshes under this canvas carry (flags; kept for mesh effects).
  uint32_t AdditionalShaderChannels() const { return additionalChannels_; }
  void SetAdditionalShaderChannels(uint32_t flags) { additionalChannels_ = flags; }

  // No canvas above this one.
  bool IsRootCanvas() const;
  // The outermost canvas this one belongs to (itself when root).
  const Canvas& RootCanvas() const;
  // Sizes and places a root canvas's UiTransform over the screen; nothing for other canvases.
  void FitToScreen();

 protected:
  void OnWake() override { FitToScreen(); }
  // The objects below learn that the canvas above them changed ("OnCanvasHierarchyChanged").
  void OnEnabled() override { NotifyHierarchy(); }
  void OnDisabled() override { NotifyHierarchy(); }

 private:
  void NotifyHierarchy();

  int sortingOrder_ = 0;
  uint32_t additionalChannels_ = 0;
};

}  // namespace Engine::UI
