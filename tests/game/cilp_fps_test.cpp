// Frame-spread runs: which calls land in which frame for the index and list forms and every batch size,
// keys, stopping, and a failing action.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "game/util/cilp_fps.h"

namespace Kavra::Game {
namespace {

using Frames = std::vector<std::vector<int>>;

class CilpFPSTest : public ::testing::Test {
 protected:
  CilpFPSTest() {
    Engine::EngineState::Reset();
    Engine::FrameLoop::Get().SetClock(std::make_shared<Engine::ManualClock>(0.0));
    log.emplace();
    runs = &Engine::SceneObject::Create("runs").AddComponent<CilpFPS>();
  }
  ~CilpFPSTest() override { Engine::EngineState::Reset(); }

  std::function<void(int32_t)> Record() {
    // Calls go into the newest bucket, so one must exist before a run starts; Run sees to that.
    return [this](int32_t i) { frames.back().push_back(i); };
  }
  // The calls of the frame of the start, then of each later frame until a frame adds none.
  Frames Run(const std::function<void()>& start) {
    // The first bucket is there for calls made inside start itself, before any step. With max 0
    // nothing fills it and the result stays {{}}.
    frames = {{}};
    start();
    // The bound keeps a run that never ends from hanging the test.
    for (int i = 0; i < 50; ++i) {
      frames.emplace_back();
      Engine::FrameLoop::Get().Step(0.02f);
      // The first step without calls ends the recording, and its empty bucket is removed so that
      // expected lists end with the last call.
      if (frames.back().empty()) {
        frames.pop_back();
        break;
      }
    }
    return frames;
  }
  // A list form over 1 … n, as managed code drives it: `next` gives the next item to the action.
  std::function<bool()> Items(int n) {
    // Copies of a std::function copy what it captured, so the position is shared through a pointer
    // and all copies advance the same one.
    auto at = std::make_shared<int>(0);
    return [this, n, at] {
      // The end shows up on the call after the last item: for 7 items the eighth call returns
      // false and records nothing.
      if (*at == n) return false;
      frames.back().push_back(++*at);
      return true;
    };
  }

  std::optional<Engine::ScopedLogCapture> log;
  CilpFPS* runs = nullptr;
  Frames frames;
};

TEST_F(CilpFPSTest, TheIndexRunSpreadsItsCallsOverFrames) {
  struct Case {
    int max, num;
    Frames expected;
  };
  // The index form makes call 0 alone in the starting frame and then num calls a frame: 10 with 3
  // gives 0, then 1 to 3, 4 to 6 and 7 to 9. A num of 0 puts all the rest into the next frame, and
  // -1 behaves like 1.
  const Case cases[] = {
      {10, 3, {{0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
      {3, 1, {{0}, {1}, {2}}},
      {4, 0, {{0}, {1, 2, 3}}},
      {3, -1, {{0}, {1}, {2}}},
      {1, 5, {{0}}},
      {0, 3, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("max " + std::to_string(c.max) + " num " + std::to_string(c.num));
    EXPECT_EQ(Run([&] { runs->AddFPS(c.max, c.num, Record()); }), c.expected);
  }
}

TEST_F(CilpFPSTest, TheListRunSpreadsItsItemsOverFrames) {
  struct Case {
    int count, num;
    Frames expected;
  };
  // Unlike the index form, the list form already takes a full batch in the starting frame: 7 items
  // by 3 give 3, 3 and 1. A num of 0 takes the whole list at once.
  const Case cases[] = {
      {7, 3, {{1, 2, 3}, {4, 5, 6}, {7}}},
      {3, 1, {{1}, {2}, {3}}},
      {3, -1, {{1}, {2}, {3}}},
      {5, 0, {{1, 2, 3, 4, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + " num " + std::to_string(c.num));
    EXPECT_EQ(Run([&] { runs->AddFPSList(c.num, Items(c.count)); }), c.expected);
  }
}

TEST_F(CilpFPSTest, RunsAreKeyedInOrderAndStopIndependently) {
  std::vector<int> first, second;
  runs->AddFPS(5, 1, [&](int32_t i) { first.push_back(i); });
  runs->AddFPS(5, 1, [&](int32_t i) { second.push_back(i); });
  EXPECT_EQ(runs->id, 2);
  ASSERT_EQ(runs->dic.size(), 2u);
  // Both runs have already made call 0 inside AddFPS, so stopping key 0 here leaves the first list
  // with that one value.
  runs->StopFPS(0);
  runs->StopFPS(7);  // unknown: nothing
  EXPECT_EQ(runs->dic.count(0), 0u);
  for (int i = 0; i < 6; ++i) Engine::FrameLoop::Get().Step(0.02f);
  EXPECT_EQ(first, std::vector<int>{0});
  EXPECT_EQ(second, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(runs->dic.empty()) << "a finished run removes its key";
}

TEST_F(CilpFPSTest, AFailingActionEndsItsRunAndKeepsItsKey) {
  std::vector<int> seen;
  runs->AddFPS(6, 1, [&](int32_t i) {
    // Call 0 comes at the start and call 1 in the first step, so the throw happens in the second;
    // the steps left over show that 3 to 5 never follow.
    if (i == 2) throw std::runtime_error("action failed");
    seen.push_back(i);
  });
  for (int i = 0; i < 6; ++i) Engine::FrameLoop::Get().Step(0.02f);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  EXPECT_TRUE((*log)->Contains("action failed")) << "the engine logs the routine's error";
  ASSERT_EQ(runs->dic.count(0), 1u);
  // The key now refers to a routine that has ended, and StopFPS must still accept it and remove
  // the entry.
  EXPECT_FALSE(Engine::Component::IsRoutineRunning(runs->dic.at(0)));
  runs->StopFPS(0);
  EXPECT_TRUE(runs->dic.empty());
}

}  // namespace
}  // namespace Kavra::Game
