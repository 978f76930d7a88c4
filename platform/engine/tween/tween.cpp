/*
 * Moves float values linearly from a start to an end, one step a frame. The factories build a
 * tweener and hand it to a runner component on the host object. The runner advances each tweener,
 * which writes through its setter, and then drops the finished ones.
 */
#include "engine/tween/tween.h"

#include <algorithm>

#include "engine/game_time.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Engine {

bool Tweener::Advance(float dt) {
  if (done_) return true;
  elapsed_ += dt;
  // The duration test comes first, so a zero duration never divides. With duration 2 and elapsed
  // 0.5, t is 0.25, and a tween from 10 to 20 writes 12.5.
  const float t = duration_ <= 0 ? 1.0f : std::min(elapsed_ / duration_, 1.0f);
  if (setter_) setter_(start_ + (end_ - start_) * t);
  if (t < 1.0f) return false;
  // Set before the callback runs, so IsComplete() is already true inside it.
  done_ = true;
  if (complete_) complete_();
  return true;
}

void TweenRunner::OnUpdate() {
  // Tweens started by a completion callback join in the next frame.
  auto running = tweens_;
  const float dt = Time::DeltaTime();
  for (auto& tween : running) tween->Advance(dt);
  std::erase_if(tweens_, [](const std::shared_ptr<Tweener>& t) { return t->IsComplete(); });
}

std::shared_ptr<Tweener> Tween::To(SceneObject& host, std::function<float()> getter, std::function<void(float)> setter,
                                   float endValue, float duration) {
  auto tween = std::make_shared<Tweener>();
  tween->start_ = getter ? getter() : 0.0f;
  tween->getter_ = std::move(getter);
  tween->setter_ = std::move(setter);
  tween->end_ = endValue;
  tween->duration_ = duration;
  TweenRunner* runner = host.GetComponent<TweenRunner>();
  if (!runner) runner = &host.AddComponent<TweenRunner>();
  runner->tweens_.push_back(tween);
  return tween;
}

std::shared_ptr<Tweener> Tween::MoveLocalY(Transform& transform, float endValue, float duration) {
  ObjectRef<Transform> target(transform);
  return To(
      transform.Owner(), [target] { return target ? target->LocalPosition().y : 0.0f; },
      [target](float y) {
        // Looked up again at each step, so a lost target is skipped.
        if (Transform* t = target.Get()) {
          Vector3 p = t->LocalPosition();
          p.y = y;
          t->SetLocalPosition(p);
        }
      },
      endValue, duration);
}

}  // namespace Engine
