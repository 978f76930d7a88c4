/*
 * Plays named animations as timers on numbered tracks, each track a queue whose front entry is the
 * one advancing. A component's frame update scales the frame time and passes it to its state,
 * which ages the front entries, collects completions and then calls their listeners. Until
 * Initialize has built a state, the frame update does nothing.
 */
#include "engine/skeleton/skeleton.h"

#include <algorithm>

#include "engine/exception.h"
#include "engine/game_time.h"
#include "engine/render/render_components.h"
#include "engine/scene_object.h"

namespace Engine {

const float* SkeletonData::FindAnimation(const std::string& animation) const {
  auto it = animations.find(animation);
  return it == animations.end() ? nullptr : &it->second;
}

// Null data counts as an unknown name. Both callers build the entry here before they touch a
// track, so a throw leaves the queue as it was.
TrackEntry AnimationState::Make(int trackIndex, const std::string& animation, bool loop) const {
  const float* duration = data_ ? data_->FindAnimation(animation) : nullptr;
  if (!duration) throw Exception::Argument("Animation not found: " + animation);
  TrackEntry entry;
  entry.animation = animation;
  entry.loop = loop;
  entry.animationEnd = *duration;
  entry.trackIndex = trackIndex;
  return entry;
}

TrackEntry& AnimationState::SetAnimation(int trackIndex, const std::string& animation, bool loop) {
  auto entry = std::make_shared<TrackEntry>(Make(trackIndex, animation, loop));
  auto& track = tracks_[trackIndex];
  track.clear();
  track.push_back(entry);
  return *entry;
}

TrackEntry& AnimationState::AddAnimation(int trackIndex, const std::string& animation, bool loop, float delay) {
  auto entry = std::make_shared<TrackEntry>(Make(trackIndex, animation, loop));
  entry->delay = delay;
  tracks_[trackIndex].push_back(entry);
  return *entry;
}

TrackEntry* AnimationState::GetCurrent(int trackIndex) {
  auto it = tracks_.find(trackIndex);
  return it == tracks_.end() || it->second.empty() ? nullptr : it->second.front().get();
}

void AnimationState::ClearTracks() { tracks_.clear(); }
void AnimationState::ClearTrack(int trackIndex) { tracks_.erase(trackIndex); }

void AnimationState::Update(float dt) {
  pending_.clear();
  for (auto& [index, track] : tracks_) {
    if (track.empty()) continue;
    auto current = track.front();
    // A delay counts down only at the front of the queue, so it runs from the end of the entry
    // before. Time left over is not carried on: at time scale 1, a delay of 0.1 and a step of 0.25
    // leave trackTime at 0.
    if (current->delay > 0) {
      current->delay -= dt * TimeScale;
      continue;
    }
    current->trackTime += dt * TimeScale * current->timeScale;
    const float length = current->animationEnd - current->animationStart;
    // One long step can complete a loop several times: length 1 and trackTime 2.5 give two
    // completions. trackTime keeps growing across loops, hence the factor completions + 1.
    while (current->trackTime >= length * static_cast<float>(current->completions + 1)) {
      ++current->completions;
      pending_.push_back(current);
      // With a length of 0 the condition above would hold forever, so such a loop completes once
      // per update.
      if (!current->loop || length <= 0) break;
    }
    if (!current->loop && current->completions > 0) track.pop_front();
  }
  // Listeners may change the tracks; they run after the walk.
  auto notify = std::move(pending_);
  pending_.clear();
  for (auto& entry : notify)
    for (auto& listener : entry->Complete) listener(*entry);
}

void SkeletonComponent::Initialize(bool overwrite) {
  if (state_ && !overwrite) return;
  state_ = std::make_unique<AnimationState>(skeletonDataAsset);
}

void SkeletonAnimation::Initialize(bool overwrite) {
  SkeletonComponent::Initialize(overwrite);
  if (!Owner().GetComponent<MeshRenderer>()) Owner().AddComponent<MeshRenderer>();
}

void SkeletonComponent::SetSkin(const std::string& skin) {
  if (skeletonDataAsset && !skeletonDataAsset->skins.empty() &&
      std::find(skeletonDataAsset->skins.begin(), skeletonDataAsset->skins.end(), skin) ==
          skeletonDataAsset->skins.end())
    throw Exception::Argument("Skin not found: " + skin);
  skin_ = skin;
}

MeshRenderer* SkeletonAnimation::Renderer() const { return Owner().GetComponent<MeshRenderer>(); }

void SkeletonComponent::OnUpdate() {
  if (state_) state_->Update(Time::DeltaTime() * TimeScale);
}

}  // namespace Engine
