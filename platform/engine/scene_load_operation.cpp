/*
 * Finishes a load operation and runs its completion listeners, at once for those that arrive late.
 */
#include "engine/scene_load_operation.h"

#include "engine/guarded_call.h"

namespace Engine {

void SceneLoadOperation::OnCompleted(std::function<void(SceneLoadOperation&)> listener) {
  if (!listener) return;
  if (done_) {
    GuardedCall(nullptr, [&] { listener(*this); });
    return;
  }
  listeners_.push_back(std::move(listener));
}

void SceneLoadOperation::Complete(Scene scene, bool failed) {
  scene_ = scene;
  failed_ = failed;
  progress_ = 1;
  done_ = true;
  stage_ = Stage::Done;
  text_.clear();
  description_ = {};
  // Moved out before the calls, because a listener may register another; done_ is set, so that one
  // runs immediately.
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& listener : listeners) GuardedCall(nullptr, [&] { listener(*this); });
}

}  // namespace Engine
