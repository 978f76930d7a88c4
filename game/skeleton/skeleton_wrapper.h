#pragma once
// The part both skeleton wrappers share: spawn arguments, skin, facing and playing animations by name with
// completion callbacks. `Base` is the skeleton stand-in's world component or interface graphic.
//
// SetAction plays an animation unless it is already the recorded current one; DoAction always (re)starts
// it and records nothing; AddAction queues it. Each returns the animation's end time × the time scale
// (the given one, or the component's for AddAction), or 0 with a message when the data has no such
// animation.

#include <functional>
#include <string>
#include <string_view>

#include "engine/skeleton/skeleton.h"
#include "game/skeleton/skeleton_args.h"

namespace Framework::Skeleton {

using ActionCallback = std::function<void(Engine::TrackEntry&)>;

template <class Base>
class SkeletonWrapper : public Base {
 public:
  std::string Name;
  std::string Id;
  int Orientation = 0;
  std::string curActionName;
  std::string curSkinName;
  SkeletonFaceDir _faceDir = SkeletonFaceDir::Left;

  // Nothing for an empty name or the current skin; a failure is logged and keeps the previous skin.
  void SetSkin(std::string_view skinName);
  // Logs an error when there is no animation state.
  void SetTimeScale(float scale);
  void SetDirection(SkeletonFaceDir dir);
  float SetAction(std::string_view actionName, bool loop, int trackIndex = 0, float timeScale = 1,
                  ActionCallback callback = {}, SkeletonFaceDir direction = SkeletonFaceDir::None);
  float DoAction(std::string_view actionName, bool loop, int trackIndex = 0, float timeScale = 1,
                 ActionCallback callback = {}, SkeletonFaceDir direction = SkeletonFaceDir::None);
  float AddAction(std::string_view actionName, bool loop, int trackIndex = 0, ActionCallback callback = {});

 protected:
  // The world wrapper warns about a missing animation in SetAction, the interface one logs an error.
  virtual void ReportMissingForSet(const std::string& message) const = 0;
  // Args without the sorting order: parent, local values, layer, then the skin.
  void ApplyArgs(const SkeletonArgs& args);
  Engine::AnimationState& RequireState();

 private:
  bool HasAnimation(std::string_view actionName) const;
  float Play(std::string_view actionName, bool loop, int trackIndex, float timeScale, ActionCallback callback,
             SkeletonFaceDir direction);
  std::string MissingText(std::string_view separator, std::string_view actionName) const;
};

extern template class SkeletonWrapper<Engine::SkeletonAnimation>;
extern template class SkeletonWrapper<Engine::SkeletonGraphic>;

}  // namespace Framework::Skeleton
