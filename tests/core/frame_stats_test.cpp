#include "core/frame_stats.h"

#include <gtest/gtest.h>

#include "core/life_cycle.h"
#include "engine/engine_fixture.h"
#include "engine/scene_object.h"

namespace Kavra::Core {
namespace {

TEST(FrameCounter, WindowsCloseWhereFloat32ArithmeticClosesThem) {
  struct Case {
    const char* name;
    float dt;
    int window;  // ticks per completed window
  };
  // Sixty steps of 1/60 and fifty of 0.02 leave the float timer a hair above 0: those windows close one
  // tick late. Thirty steps of 1/30 reach 0 exactly.
  const Case cases[] = {{"60 per second", 1.0f / 60, 61}, {"30 per second", 1.0f / 30, 30}, {"fixed 0.02", 0.02f, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameCounter counter;
    for (int tick = 1; tick <= 3 * c.window; ++tick) {
      counter.Tick(c.dt);
      // 0 in the first window, then the last completed window's count, never climbing within a window.
      const float expected = tick < c.window ? 0.0f : static_cast<float>(c.window);
      ASSERT_EQ(counter.FPS(), expected) << "tick " << tick;
    }
    EXPECT_EQ(counter.TotalFrames(), 3 * c.window);
    EXPECT_EQ(counter.Timer(), 1.0f) << "the overshoot is dropped, not carried";
  }
}

class FrameStatsTest : public Engine::Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FpsMonitor::ResetCounters();
    GameStats::ResetCounters();
  }
};

TEST_F(FrameStatsTest, ReadingsAtAFixedStepOf002AndAt60FramesPerSecond) {
  struct Reading {
    int frame;
    float gameStats;  // physics steps per second
    int64_t steps;
    float fpsMonitor;  // frames per second
  };
  struct Case {
    const char* name;
    float dt;
    std::vector<Reading> readings;
  };
  const Case cases[] = {
      // One physics step per frame: both count 51 per window.
      {"frames of 0.02 s", 0.02f, {{50, 0, 50, 0}, {51, 51, 51, 51}, {101, 51, 101, 51}, {102, 51, 102, 51}}},
      // Five physics steps per six frames: the physics window of 51 steps ends in frame 62 (1.0333 s), the
      // frame window of 61 frames in frame 61.
      {"60 frames per second", 1.0f / 60, {{60, 0, 50, 0}, {61, 0, 50, 61}, {62, 51, 51, 61}, {122, 51, 101, 61}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::EngineState::Reset();
    FpsMonitor::ResetCounters();
    GameStats::ResetCounters();
    GameStats::Initialize();
    LifeCycleMgr::Initialize();
    FpsMonitor::Initialize();
    int frame = 0;
    for (const Reading& r : c.readings) {
      while (frame < r.frame) {
        Step(c.dt);
        ++frame;
      }
      SCOPED_TRACE(frame);
      EXPECT_EQ(GameStats::FPS(), r.gameStats);
      EXPECT_EQ(GameStats::TotalFrames(), r.steps);
      EXPECT_EQ(FpsMonitor::FPS(), r.fpsMonitor);
      EXPECT_EQ(FpsMonitor::TotalFrames(), frame);
    }
  }
}

TEST_F(FrameStatsTest, OneGameStatsObjectAndAMonitorThatNeedsTheDispatcher) {
  GameStats::Initialize();
  GameStats::Initialize();
  int found = 0;
  Engine::SceneObject::VisitLoaded(true, [&found](Engine::SceneObject& o) {
    found += o.Name() == "GameStats";
    return true;
  });
  EXPECT_EQ(found, 1);
  EXPECT_NE(Engine::SceneObject::Find("GameStats")->GetComponent<GameStats>(), nullptr);

  EXPECT_THROW(FpsMonitor::Initialize(), Engine::Exception);
  LifeCycleMgr::Initialize();
  FpsMonitor::Initialize();
  Step(0.02f);
  EXPECT_EQ(FpsMonitor::TotalFrames(), 1);
  // The dispatcher's reset drops the task; the counters keep their values.
  LifeCycleMgr::Instance()->Reset();
  Step(0.02f);
  EXPECT_EQ(FpsMonitor::TotalFrames(), 1);
}

}  // namespace
}  // namespace Kavra::Core
