#pragma once
// The skeletal-animation stand-in: data only, advanced by the frame clock. Nothing is drawn.
//
//   SkeletonData       a skeleton's animations (name → duration in seconds) and skins
//   TrackEntry         one animation playing on a track: times, time scale, completion listeners
//   AnimationState     tracks of entries: set, queue, clear; advanced by Update(dt)
//   SkeletonComponent  what both skeleton components hold: data, skin, colour, state, setup pose; each
//                      frame the state advances by the scaled frame time × TimeScale
//   SkeletonAnimation  the world skeleton component; its object gets a MeshRenderer
//   SkeletonGraphic    the interface skeleton graphic; it has a material (by name) instead of a renderer
//
// An entry completes each time its track time reaches its animation end (again and again while looping);
// a non-looping entry then gives way to the next queued one.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"

namespace Engine {

class MeshRenderer;

struct SkeletonData {
  std::string name;
  std::map<std::string, float> animations;  // name → duration
  std::vector<std::string> skins;           // empty: any skin name is accepted
  float defaultMix = 0;
  const float* FindAnimation(const std::string& animation) const;
};

class TrackEntry {
 public:
  std::string animation;
  bool loop = false;
  float animationStart = 0, animationEnd = 0;
  float timeScale = 1;
  float trackTime = 0;
  float delay = 0;
  int trackIndex = 0;
  // Called with the entry at each completion.
  std::vector<std::function<void(TrackEntry&)>> Complete;
  int completions = 0;
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}
  // Throws Engine::Exception (System.ArgumentException) for an animation the data lacks.
  TrackEntry& SetAnimation(int trackIndex, const std::string& animation, bool loop);
  // Queued after the track's last entry; it starts `delay` seconds after that one ends (at once on an
  // empty track).
  TrackEntry& AddAnimation(int trackIndex, const std::string& animation, bool loop, float delay);
  TrackEntry* GetCurrent(int trackIndex);
  void ClearTracks();
  void ClearTrack(int trackIndex);
  // Drops listener notifications queued but not yet delivered (completions of this Update not yet run).
  void ClearListenerNotifications() { pending_.clear(); }
  void Update(float dt);
  float TimeScale = 1;

 private:
  TrackEntry Make(int trackIndex, const std::string& animation, bool loop) const;
  std::shared_ptr<const SkeletonData> data_;
  std::map<int, std::deque<std::shared_ptr<TrackEntry>>> tracks_;
  std::vector<std::shared_ptr<TrackEntry>> pending_;
};

// The runtime's package name: the folder of its resources, the prefix of its messages.
inline constexpr std::string_view SkeletonPackage = "Skeleton";

class SkeletonComponent : public Component {
 public:
  std::shared_ptr<const SkeletonData> skeletonDataAsset;
  float TimeScale = 1;
  Color color{1, 1, 1, 1};

  // Builds the state afresh from the data; overwrite drops the previous state.
  virtual void Initialize(bool overwrite);
  // Throws Engine::Exception (System.ArgumentException) for a skin the data lacks.
  void SetSkin(const std::string& skin);
  const std::string& Skin() const { return skin_; }
  // Null until initialised (and after ClearState).
  AnimationState* State() { return state_.get(); }
  void ClearState() { state_.reset(); }
  void SetToSetupPose() { ++setupPoses_; }
  int SetupPoseCount() const { return setupPoses_; }

 protected:
  void OnUpdate() override;

 private:
  std::unique_ptr<AnimationState> state_;
  std::string skin_;
  int setupPoses_ = 0;
};

class SkeletonAnimation : public SkeletonComponent {
 public:
  // Also gives the object a mesh renderer when it has none.
  void Initialize(bool overwrite) override;
  MeshRenderer* Renderer() const;
};

class SkeletonGraphic : public SkeletonComponent {
 public:
  std::string material;
};

}  // namespace Engine
