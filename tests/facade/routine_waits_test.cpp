// Routines of game code wait for game seconds, real seconds, the physics step, the end of the frame and the
// framework's one-millisecond real-time wait, on the stepped clock.

#include <gtest/gtest.h>

#include <string>

#include "core/coroutine_mgr.h"
#include "engine/game_time.h"
#include "facade/facade_game.h"

namespace KavraTest {
namespace {

TEST(RoutineWaits, EachWaitResumesInTheFrameItsClockSays) {
  // Frames of 0.1 s; the routine asks in frame 1, after its per-frame pass.
  struct Case {
    const char* kind;
    float seconds;
    float timeScale;
    float fixedStep;
    const char* expected;
  };
  for (const Case& c : {
           Case{"game", 1.0f, 2.0f, 0.02f, "game:1->6;"},  // 0.2 s of game time a frame
           Case{"game", 1.0f, 1.0f, 0.02f, "game:1->11;"},
           Case{"real", 1.0f, 2.0f, 0.02f, "real:1->11;"},      // the time scale does not count
           Case{"1ms", 0.0f, 0.0f, 0.02f, "1ms:1->2;"},         // real time runs while game time stands still
           Case{"game", 0.5f, 0.0f, 0.02f, ""},                 // ... and game time does not
           Case{"physics", 0.0f, 1.0f, 0.5f, "physics:1->5;"},  // steps of 0.5 s fall in frames 5 and 10
           Case{"end", 0.0f, 1.0f, 0.02f, "end:1->1;"},         // the same frame, after its late pass
       }) {
    SCOPED_TRACE(std::string(c.kind) + " x" + std::to_string(c.timeScale));
    BootWorld world;
    FacadeGame game("waits");
    Kavra::Core::CoroutineMgr::Initialize();
    Engine::Time::SetTimeScale(c.timeScale);
    Engine::Time::SetFixedDeltaTime(c.fixedStep);
    game.Call("Waits", "Start", {c.kind, c.seconds});
    for (int frame = 0; frame < 12; ++frame) world.Step(0.1f);
    EXPECT_EQ(game.StaticText("Waits", "Events"), c.expected);
  }
}

}  // namespace
}  // namespace KavraTest
