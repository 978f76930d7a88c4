#pragma once
// CanvasScaler: the design resolution a canvas's interface was laid out for. Nothing is scaled here; effects
// that adapt to the screen read the reference resolution.

#include "engine/component.h"
#include "engine/vector2.h"

namespace Engine::UI {

class CanvasScaler : public Clonable<CanvasScaler> {
 public:
  CanvasScaler() { SetPasses(FramePass::None); }
  Vector2 referenceResolution{800, 600};
};

}  // namespace Engine::UI
