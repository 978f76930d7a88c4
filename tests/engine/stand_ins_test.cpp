// The design-scene stand-ins of the engine layer on the frame clock: skeleton animation tracks with their
// completions, tweens, and the main camera.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/game_time.h"
#include "engine/render/render_components.h"
#include "engine/skeleton/skeleton.h"
#include "engine/tween/tween.h"
#include "engine_fixture.h"

namespace Engine::Testing {
namespace {

using StandInsTest = EngineTest;

// The clip lengths here, 1 s for idle and 0.5 s for attack, set the completion counts in the tests
// below, so changing one means reworking those sums.
std::shared_ptr<SkeletonData> Hero() {
  auto data = std::make_shared<SkeletonData>();
  data->name = "hero";
  data->animations = {{"idle", 1.0f}, {"attack", 0.5f}};
  data->skins = {"default", "red"};
  return data;
}

TEST_F(StandInsTest, TrackEntriesCompleteOnTheFrameClockAndGiveWayToQueuedOnes) {
  auto& skeleton = SceneObject::Create("hero").AddComponent<SkeletonAnimation>();
  skeleton.skeletonDataAsset = Hero();
  skeleton.Initialize(true);
  ASSERT_NE(skeleton.Renderer(), nullptr) << "a mesh renderer comes with the skeleton";
  std::vector<std::string> completed;
  // The frame number after the @ depends on stepping details, so the checks compare only the
  // prefix: 7 characters for "attack@" and 5 for "idle@".
  auto note = [&](TrackEntry& e) { completed.push_back(e.animation + "@" + std::to_string(Time::FrameCount())); };
  TrackEntry& attack = skeleton.State()->SetAnimation(0, "attack", false);
  attack.Complete.push_back(note);
  skeleton.State()->AddAnimation(0, "idle", true, 0.2f).Complete.push_back(note);
  for (int i = 0; i < 20; ++i) Step(0.1f);
  // attack ends at 0.5 s; idle waits 0.2 s, then completes every second while looping.
  ASSERT_GE(completed.size(), 2u);
  EXPECT_EQ(completed[0].substr(0, 7), "attack@");
  EXPECT_EQ(completed[1].substr(0, 5), "idle@");
  ASSERT_NE(skeleton.State()->GetCurrent(0), nullptr);
  EXPECT_EQ(skeleton.State()->GetCurrent(0)->animation, "idle");

  // Only the list is emptied. The idle entry on track 0 keeps its callback and adds to the next
  // count.
  completed.clear();
  skeleton.TimeScale = 2;
  skeleton.State()->SetAnimation(1, "idle", true).Complete.push_back(note);
  // Eight steps of 0.125 s make 1 s, or 2 s of animation at double speed. The 1 s loop then ends
  // twice on each track, wherever track 0 was in its loop, which gives 2 + 2 = 4. 0.125 is exact
  // in binary, so the step times add up without rounding error.
  for (int i = 0; i < 8; ++i) Step(0.125f);
  EXPECT_EQ(
      std::count_if(completed.begin(), completed.end(), [](const std::string& s) { return s.rfind("idle", 0) == 0; }),
      4)
      << "in one second at double speed both looping tracks complete twice";
  skeleton.State()->ClearTracks();
  EXPECT_EQ(skeleton.State()->GetCurrent(0), nullptr);
}

TEST_F(StandInsTest, UnknownAnimationsAndSkinsAreRefused) {
  auto& skeleton = SceneObject::Create("hero").AddComponent<SkeletonAnimation>();
  skeleton.skeletonDataAsset = Hero();
  skeleton.Initialize(true);
  EXPECT_THROW(skeleton.State()->SetAnimation(0, "fly", false), Exception);
  skeleton.SetSkin("red");
  EXPECT_THROW(skeleton.SetSkin("blue"), Exception);
  EXPECT_EQ(skeleton.Skin(), "red") << "a refused skin keeps the previous one";
}

TEST_F(StandInsTest, TweensReachTheirEndOnceAndCompleteRightAfter) {
  auto& host = SceneObject::Create("label");
  host.GetTransform().SetLocalPosition({1, 0, 2});
  bool done = false;
  // From y = 0 to 10 in 0.5 s, a step of 0.25 s lands on 5. The callback reads y itself, so done
  // also proves that the end value was in place before completion was reported.
  auto tween = Tween::MoveLocalY(host.GetTransform(), 10, 0.5f);
  tween->OnComplete([&] { done = host.GetTransform().LocalPosition().y == 10; });
  Step(0.25f);
  EXPECT_FLOAT_EQ(host.GetTransform().LocalPosition().y, 5);
  EXPECT_EQ(host.GetTransform().LocalPosition().x, 1) << "only y moves";
  Step(0.25f);
  // One step beyond the full 0.5 s, which leaves room for completion to arrive a frame after the
  // end value.
  Step(0.25f);
  EXPECT_TRUE(done);
  EXPECT_TRUE(tween->IsComplete());

  float value = 0;
  // The lambdas hold a reference to the local value, which must outlive the running tween. Going
  // from 0 to 4 in 1 s, two steps of 0.25 s reach 2, and the step after Kill must not move it.
  auto killed = Tween::To(
      host, [&] { return value; }, [&](float v) { value = v; }, 4, 1.0f);
  Step(0.25f);
  Step(0.25f);
  killed->Kill();
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 2) << "a killed tween stops where it was";
}

TEST_F(StandInsTest, TheMainCameraIsTheFirstLiveEnabledOne) {
  EXPECT_EQ(Camera::Main(), nullptr);
  // The inactive camera is created first, so a lookup that went by creation order alone would
  // return it.
  auto& off = SceneObject::Create("off");
  off.AddComponent<Camera>();
  off.SetActive(false);
  auto& on = SceneObject::Create("on").AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), &on);
}

}  // namespace
}  // namespace Engine::Testing
