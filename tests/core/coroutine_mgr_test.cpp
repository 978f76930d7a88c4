/*
 * Exercises a manager that starts engine routines and keeps a map from each routine to its latest
 * handle. The tests start routines through the manager, or directly on its component to get one
 * the map doesn't know, then compare the map's count with what the engine reports as running. An
 * entry has to go however its routine ends: by finishing, throwing, being stopped or losing its
 * active object.
 */
#include "core/coroutine_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/engine_fixture.h"
#include "engine/scene_object.h"

namespace Kavra::Core {
namespace {

using Engine::RoutineHandle;
using Engine::Yield;

class CoroutineMgrTest : public Engine::Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CoroutineMgr::Initialize();
    mgr = CoroutineMgr::Instance();
    // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with a
    // null manager.
    ASSERT_NE(mgr, nullptr);
  }

  // Yields the next frame `frames` times, counting its steps, then finishes.
  std::shared_ptr<Engine::Routine> Frames(int frames, int* steps = nullptr) {
    return Engine::MakeRoutine([frames, steps](int step) -> std::optional<Yield> {
      if (steps != nullptr) ++*steps;
      // Step numbers start at 0, so the lambda runs frames + 1 times: Frames(3) yields in steps 0,
      // 1 and 2 and finishes in step 3.
      if (step >= frames) return std::nullopt;
      return Yield::NextFrame();
    });
  }

  CoroutineMgr* mgr = nullptr;
};

TEST_F(CoroutineMgrTest, StartingARoutineTwiceKeepsTheSecondHandleAndStopByRoutineStopsBoth) {
  auto routine = Frames(100);
  const RoutineHandle first = mgr->StartCoroutine(routine);
  const RoutineHandle second = mgr->StartCoroutine(routine);
  ASSERT_FALSE(first.IsNone());
  EXPECT_NE(first, second);
  // The map is keyed by the routine's address, so the second start replaces the first entry
  // instead of adding one.
  EXPECT_EQ(mgr->Count(), 1u);
  EXPECT_EQ(mgr->HandleOf(ObjectKey::Native(routine.get())), second);

  mgr->StopCoroutine(*routine);
  EXPECT_FALSE(Engine::Component::IsRoutineRunning(second));
  EXPECT_FALSE(Engine::Component::IsRoutineRunning(first)) << "the engine also stops it by its enumerator";
  EXPECT_EQ(mgr->Count(), 0u);
}

TEST_F(CoroutineMgrTest, StopByHandleUnmapsOnlyWhatTheMapHolds) {
  auto mapped = Frames(100);
  const RoutineHandle handle = mgr->StartCoroutine(mapped);
  // Started on the manager's component directly: running, but not in the map.
  const RoutineHandle unmapped = mgr->StartRoutine(Frames(100));
  mgr->StopCoroutine(unmapped);
  EXPECT_FALSE(Engine::Component::IsRoutineRunning(unmapped));
  EXPECT_EQ(mgr->Count(), 1u);
  EXPECT_EQ(mgr->HandleOf(ObjectKey::Native(mapped.get())), handle);

  mgr->StopCoroutine(handle);
  EXPECT_FALSE(Engine::Component::IsRoutineRunning(handle));
  EXPECT_EQ(mgr->Count(), 0u);
}

TEST_F(CoroutineMgrTest, StopAllEmptiesTheMapAndStopsEverythingOnTheManager) {
  const RoutineHandle a = mgr->StartCoroutine(Frames(100));
  const RoutineHandle b = mgr->StartCoroutine(Frames(100));
  const RoutineHandle direct = mgr->StartRoutine(Frames(100));
  EXPECT_EQ(mgr->Count(), 2u);
  mgr->StopAllCoroutines();
  EXPECT_EQ(mgr->Count(), 0u);
  for (RoutineHandle h : {a, b, direct}) EXPECT_FALSE(Engine::Component::IsRoutineRunning(h));
}

TEST_F(CoroutineMgrTest, RoutinesLeaveTheMapHoweverTheyEnd) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Engine::Routine>()> make;
    int framesToEnd;  // frames after the start by which it has ended (0: inside the start)
  };
  const Case cases[] = {
      {"finishes in its first step", [this] { return Frames(0); }, 0},
      {"finishes after three frames", [this] { return Frames(3); }, 3},
      {"throws in its second step",
       [] {
         return Engine::MakeRoutine([](int step) -> std::optional<Yield> {
           if (step == 1) throw std::runtime_error("routine failed");
           return Yield::NextFrame();
         });
       },
       1},
      {"waits for a nested routine that finishes",
       [this] {
         // The inner routine takes its step 0 during the start and ends in step 2, in the second
         // frame; the outer one resumes and ends in that same frame. The inner one gets no map
         // entry, so the count stays 1 meanwhile.
         auto inner = Frames(2);
         return Engine::MakeRoutine([inner](int step) -> std::optional<Yield> {
           if (step == 0) return Yield::Nested(inner);
           return std::nullopt;
         });
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::weak_ptr<Engine::Routine> watched;
    {
      // The local pointer dies with this block, so the test itself no longer keeps the routine
      // alive when the weak pointer is checked.
      auto routine = c.make();
      watched = routine;
      mgr->StartCoroutine(routine);
    }
    for (int frame = 0; frame < c.framesToEnd; ++frame) {
      EXPECT_EQ(mgr->Count(), 1u) << "frame " << frame;
      Step();
    }
    EXPECT_EQ(mgr->Count(), 0u);
    Step();  // the engine frees ended routines after its next pass
    EXPECT_TRUE(watched.expired()) << "the map keeps nothing of a finished routine";
  }
  EXPECT_TRUE(Logged("routine failed"));

  // Stopped by the engine itself: the manager's object goes inactive.
  mgr->StartCoroutine(Frames(100));
  EXPECT_EQ(mgr->Count(), 1u);
  mgr->Owner().SetActive(false);
  // The entry is gone without a Step, so deactivation clears it at once rather than in the next
  // pass.
  EXPECT_EQ(mgr->Count(), 0u);
  EXPECT_TRUE(mgr->StartCoroutine(Frames(100)).IsNone()) << "refused on an inactive object";
  EXPECT_EQ(mgr->Count(), 0u);
}

TEST_F(CoroutineMgrTest, OneManagerSurvivingSceneLoads) {
  CoroutineMgr::Initialize();
  EXPECT_EQ(CoroutineMgr::Instance(), mgr);
  EXPECT_EQ(mgr->Owner().Name(), "CoroutineMgr");
  // No scene is loaded here; being in the kept scene is what the test takes as survival.
  EXPECT_EQ(mgr->Owner().GetScene(), Engine::SceneManager::Get().KeptScene());
  Engine::Object::DestroyNow(&mgr->Owner());
  EXPECT_EQ(CoroutineMgr::Instance(), nullptr);
}

}  // namespace
}  // namespace Kavra::Core
