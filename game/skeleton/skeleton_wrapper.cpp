/*
 * Carries out spawning, skins, facing and playback for both wrappers, as a template over their
 * engine base. SetAction, DoAction and AddAction first check that the data has the animation; the
 * first two then share Play, which turns the skeleton, starts the track and attaches the callback.
 * The recorded skin, action and facing let SetSkin, SetAction and SetDirection skip repeated
 * requests. Engine exceptions from setting a skin or time scale are logged here, while playing
 * without an animation state throws to the caller.
 */
#include "game/skeleton/skeleton_wrapper.h"

#include "core/log.h"
#include "engine/exception.h"
#include "engine/number_text.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Framework::Skeleton {

using Kavra::Core::Log;

template <class Base>
Engine::AnimationState& SkeletonWrapper<Base>::RequireState() {
  Engine::AnimationState* state = this->State();
  if (state == nullptr) throw Engine::Exception::NullReference("The skeleton has no animation state.");
  return *state;
}

template <class Base>
void SkeletonWrapper<Base>::ApplyArgs(const SkeletonArgs& args) {
  // Name and Id are set first because the skin failure message below quotes them.
  Name = args.Name;
  Id = args.Id;
  Orientation = args.Orientation;
  Engine::Transform& transform = this->GetTransform();
  if (args.Parent != nullptr) transform.SetParent(args.Parent, false);
  // Set after the parent, so the values count relative to the new one.
  transform.SetLocalPosition({args.LocalPosition.x, args.LocalPosition.y, 0});
  transform.SetLocalScale({args.LocalScale.x, args.LocalScale.y, 0});
  this->Owner().SetLayer(args.Layer);
  // Without a skin name both the shown skin and curSkinName stay as they were.
  if (args.SkinName.empty()) return;
  try {
    // Calls the base directly, so the skin is applied even when curSkinName already holds this
    // name.
    Base::SetSkin(args.SkinName);
    curSkinName = args.SkinName;
  } catch (const Engine::Exception& e) {
    Log::Exception("皮肤设置失败 - Id: " + Id + " - Name: " + Name + " - SkinName - " + args.SkinName);
    Log::Exception(e);
  }
}

template <class Base>
void SkeletonWrapper<Base>::SetSkin(std::string_view skinName) {
  if (skinName.empty() || skinName == curSkinName) return;
  try {
    Base::SetSkin(std::string(skinName));
    // Reached only on success; after a failure the same name is not taken for the current skin and
    // can be tried again.
    curSkinName = skinName;
  } catch (const Engine::Exception& e) {
    Log::Exception("皮肤设置失败 - Id = " + Id + "  name = " + Name + "  skinName : " + std::string(skinName));
    Log::Exception(e);
  }
}

template <class Base>
void SkeletonWrapper<Base>::SetTimeScale(float scale) {
  try {
    // RequireState is called inside the try so that a missing state ends up in the log instead of
    // reaching the caller.
    RequireState().TimeScale = scale;
  } catch (const Engine::Exception& e) {
    Log::Error(std::string(Engine::SkeletonPackage) + " - " + Name + " 设置 TimeScale - " + Engine::FormatFloat(scale) +
               " 失败，请检查。");
    Log::Exception(e);
  }
}

template <class Base>
void SkeletonWrapper<Base>::SetDirection(SkeletonFaceDir dir) {
  // _faceDir starts as Left, so a first request for Left changes nothing. Right turns the object
  // 180 degrees about y, and a later Left sets it back to 0.
  if (dir == SkeletonFaceDir::None || dir == _faceDir) return;
  this->GetTransform().SetEulerAngles(dir == SkeletonFaceDir::Left ? Engine::Vector3{0, 0, 0}
                                                                   : Engine::Vector3{0, 180, 0});
  _faceDir = dir;
}

// Also false while no data asset is set, so the play methods report that case as a missing
// animation.
template <class Base>
bool SkeletonWrapper<Base>::HasAnimation(std::string_view actionName) const {
  return this->skeletonDataAsset && this->skeletonDataAsset->FindAnimation(std::string(actionName)) != nullptr;
}

template <class Base>
std::string SkeletonWrapper<Base>::MissingText(std::string_view separator, std::string_view actionName) const {
  return std::string(Engine::SkeletonPackage) + " " + Name + std::string(separator) +
         "设置动作失败， Action Name: " + std::string(actionName);
}

template <class Base>
float SkeletonWrapper<Base>::Play(std::string_view actionName, bool loop, int trackIndex, float timeScale,
                                  ActionCallback callback, SkeletonFaceDir direction) {
  // Runs before the state is required, so the facing changes even if RequireState then throws.
  SetDirection(direction);
  Engine::TrackEntry& entry = RequireState().SetAnimation(trackIndex, std::string(actionName), loop);
  entry.timeScale = timeScale;
  // Attached to this one entry, so a later animation on the track does not call it.
  if (callback) entry.Complete.push_back(std::move(callback));
  return entry.animationEnd * timeScale;
}

template <class Base>
float SkeletonWrapper<Base>::SetAction(std::string_view actionName, bool loop, int trackIndex, float timeScale,
                                       ActionCallback callback, SkeletonFaceDir direction) {
  // Compares the name alone: a repeat with another track, loop flag, scale, direction or callback
  // is ignored as well.
  if (actionName == curActionName) return 0;
  if (!HasAnimation(actionName)) {
    ReportMissingForSet("【必须解决】" + MissingText(" - ", actionName));
    return 0;
  }
  const float end = Play(actionName, loop, trackIndex, timeScale, std::move(callback), direction);
  // Recorded after Play, so that an exception from it leaves the previous name in place.
  curActionName = actionName;
  return end;
}

template <class Base>
float SkeletonWrapper<Base>::DoAction(std::string_view actionName, bool loop, int trackIndex, float timeScale,
                                      ActionCallback callback, SkeletonFaceDir direction) {
  if (!HasAnimation(actionName)) {
    Log::Error(MissingText("- ", actionName));
    return 0;
  }
  // curActionName stays untouched. After SetAction("run") and DoAction("hit"), a further
  // SetAction("run") still counts as a repeat and returns 0.
  return Play(actionName, loop, trackIndex, timeScale, std::move(callback), direction);
}

template <class Base>
float SkeletonWrapper<Base>::AddAction(std::string_view actionName, bool loop, int trackIndex,
                                       ActionCallback callback) {
  if (!HasAnimation(actionName)) {
    Log::Error(MissingText("- ", actionName));
    return 0;
  }
  Engine::TrackEntry& entry = RequireState().AddAnimation(trackIndex, std::string(actionName), loop, 0);
  if (callback) entry.Complete.push_back(std::move(callback));
  return entry.animationEnd * this->TimeScale;
}

// The member definitions are in this .cpp, so each base needs its instantiation here to match the
// extern declarations in the header; another base without one would fail to link.
template class SkeletonWrapper<Engine::SkeletonAnimation>;
template class SkeletonWrapper<Engine::SkeletonGraphic>;

}  // namespace Framework::Skeleton
