#pragma once
// InputModule: put one on an object of the scene to run the event system from the frame loop. In each
// frame's update pass it hands the input stand-in's pointer to EventSystem::Process and sends "update
// selected" to the selected object. Without one, events come only from explicit EventSystem calls.

#include "engine/component.h"

namespace Engine::UI {

class InputModule : public Clonable<InputModule> {
 public:
  InputModule() { SetPasses(FramePass::Update); }

 protected:
  void OnUpdate() override;
};

}  // namespace Engine::UI
