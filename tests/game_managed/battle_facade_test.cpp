// The battle support as game code uses it: frame actions from C# (the manager's operations, an action class
// of game code, failing callbacks), the path search and the seeded random.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine_state.h"
#include "game/battle/frame_action_manager.h"
#include "game_managed/game_facade.h"

namespace KavraGameTest {
namespace {

using HotUpdateScripts::Scripts::NewFight::Manager::FrameActionManager;

// The manager is a single instance shared by all tests in the process, so it is reset on both
// sides: before, against leftovers of other tests, and after, so that no action stays scheduled.
class BattleFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    FrameActionManager::Instance().ResetForTests();
  }
  void TearDown() override {
    FrameActionManager::Instance().ResetForTests();
    Engine::EngineState::Reset();
  }
};

TEST_F(BattleFacade, TheManagersOperationsFromGameCode) {
  GameCode game;
  EXPECT_EQ(game.Text("HotUpdateScripts.Battle.BattleUse", "Moves"),
            "1000 True 0.02\n"
            "49 True 0\n"
            "51 False\n"
            "5,10 False\n"
            "0 end,update 0\n"
            "2 0,0 True\n"
            "999 2.828427");
}

TEST_F(BattleFacade, AnActionClassOfGameCodeIsSteppedByTheManager) {
  GameCode game;
  // In the second line a and c both log their first step before b's failure is caught, so the pass
  // is finished first and the exception reaches the caller afterwards.
  EXPECT_EQ(game.Text("HotUpdateScripts.Battle.BattleUse", "OwnActions"),
            "3 True True 3\n"
            "a 1|c 1|caught b failed|a 2|b end 2|c end 2|a end 3|b done|c done|a done\n"
            "0 3\n"
            "0 True\n"
            "1 False")
      << "an action nobody else holds stays alive while scheduled; a throwing one does not stop the others";
}

TEST_F(BattleFacade, AFailingCallbackReachesTheCallerAfterThePass) {
  GameCode game;
  EXPECT_EQ(game.Text("HotUpdateScripts.Battle.BattleUse", "ThrowingCallback"), "from the callback 1");
}

TEST_F(BattleFacade, ActionsOfAnUnloadedGameAreDroppedAtTheNextStep) {
  auto game = std::make_unique<GameCode>("old game");
  // The handle is all the test keeps; the action itself belongs to the game code that is about to
  // be unloaded.
  const int handle = game->Call("HotUpdateScripts.Battle.BattleUse", "ScheduleTicker").Unbox<int32_t>();
  FrameActionManager& m = FrameActionManager::Instance();
  // One pass makes the action show up as running, so the unload below hits one that is really in
  // progress.
  m.OnFrameMove();
  ASSERT_EQ(m.RunningHandles(), std::vector<int>{handle});
  game->Unload();
  EXPECT_NO_THROW(m.OnFrameMove()) << "its callbacks are gone with the domain";
  EXPECT_FALSE(m.CheckHandle(handle));
  m.OnFrameMove();
  EXPECT_TRUE(m.RunningHandles().empty());
}

TEST_F(BattleFacade, PathsAndRandomsFromGameCode) {
  GameCode game;
  // The first number is 2.9 held as a float and printed as a double. The path of five cells goes
  // round 1,0 in four moves, matching the 4 after gn.
  EXPECT_EQ(game.Text("HotUpdateScripts.Battle.BattleUse", "Paths"),
            "2.9000000953674316 1,1 True\n"
            "0,0 0,1 1,1 2,1 2,0 gn 4\n"
            "0,0 True 5\n"
            "0,0");
  // The twelve draws are two rounds of six: 3,1,2,4,5,6 and 5,6,1,2,3,4 each hold every number
  // from 1 to 6 once.
  EXPECT_EQ(game.Text("HotUpdateScripts.Battle.BattleUse", "Randoms"),
            "3,1,2,4,5,6,5,6,1,2,3,4 round 2 pool 0\n"
            "-3200\n"
            "empty range refused");
}

}  // namespace
}  // namespace KavraGameTest
