#pragma once
// The tweening stand-in: value tweens with getter, setter and completion, and moves of a transform's local
// y, advanced linearly by the scaled frame time. A tween lives on a TweenRunner component of its host
// object (added on first use), so it ends with that object. Main thread only.
//
//   Tween::To(host, getter, setter, end, seconds)   the start value is read now
//   Tween::MoveLocalY(transform, y, seconds)
//   …->OnComplete(callback)                          runs once, right after the last value is set
//
// A tween whose duration is 0 or less reaches its end at the next frame.

#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"

namespace Engine {

class Transform;
class SceneObject;

class Tweener {
 public:
  Tweener& OnComplete(std::function<void()> callback) {
    complete_ = std::move(callback);
    return *this;
  }
  bool IsComplete() const { return done_; }
  // Stops without completing.
  void Kill() { done_ = true; }
  float Elapsed() const { return elapsed_; }

 private:
  friend class TweenRunner;
  friend class Tween;
  // Advances by dt; true once finished.
  bool Advance(float dt);

  std::function<float()> getter_;
  std::function<void(float)> setter_;
  std::function<void()> complete_;
  float start_ = 0, end_ = 0, duration_ = 0, elapsed_ = 0;
  bool done_ = false;
};

class TweenRunner : public Component {
 public:
  const std::vector<std::shared_ptr<Tweener>>& Active() const { return tweens_; }

 protected:
  void OnUpdate() override;

 private:
  friend class Tween;
  std::vector<std::shared_ptr<Tweener>> tweens_;
};

class Tween {
 public:
  Tween() = delete;
  // @note The returned tweener stays valid while the caller holds it (shared ownership).
  static std::shared_ptr<Tweener> To(SceneObject& host, std::function<float()> getter,
                                     std::function<void(float)> setter, float endValue, float duration);
  static std::shared_ptr<Tweener> MoveLocalY(Transform& transform, float endValue, float duration);
};

}  // namespace Engine
