// Game classes standing in for the runtime's bases across the bridge: enumerators driven by the routine runner,
// exceptions reaching native code whole, and an async method awaiting the host's delay and main-thread queue,
// with frames stepped by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/coroutine_mgr.h"
#include "core/life_cycle.h"
#include "core/thread_mgr.h"
#include "core/time_mgr.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "interop/interop_support.h"
#include "managed/glue/thread_icalls.h"
#include "runtime/managed_delegate.h"
#include "runtime/managed_exception.h"
#include "support/shared_manual_clock.h"

namespace KavraTest {
namespace {

using namespace std::chrono_literals;
using Kavra::Core::ThreadMgr;
using Kavra::Core::TimeMgr;

// Two clocks run apart here. Frame() steps the frame loop's game time, while TimeMgr reads
// realTime, which moves only when a test calls Advance. A test that waits on real time must
// therefore advance realTime and then step a frame to see the result.
class SystemBases : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::EngineState::Reset();
    Engine::FrameLoop::Get().SetClock(std::make_shared<Engine::ManualClock>(100.0));
    TimeMgr::SetClock(realTime);
    Kavra::Core::LifeCycleMgr::Initialize();
    ThreadMgr::Initialize();
    f.Call("HotUpdateScripts.SystemBases", "InitializeRoutines");
  }
  // The order matters. The thread manager stops and the domain's remaining work is purged and
  // waited for before Unload, so that no pool action still runs game code in a domain that is
  // gone. The wait is an EXPECT, so a timeout after 5 s is reported and the rest of the teardown
  // still runs.
  void TearDown() override {
    ThreadMgr::Stop();
    Kavra::Facade::PurgeThreadWork(*f.domain);
    EXPECT_TRUE(ThreadMgr::Scheduler().WaitForPoolActions(5s));
    TimeMgr::SetClock(nullptr);
    f.domain->Unload();
    Engine::EngineState::Reset();
  }
  std::string Frame(float dt = 0.25f) {
    Engine::FrameLoop::Get().Step(dt);
    return Take();
  }
  // Hands back what the game code noted since the last call, several notes joined by "|", and an
  // empty text when there were none.
  std::string Take() { return f.Call("HotUpdateScripts.Notes", "Take").Utf8(); }

  InteropDomain f = LoadInteropFixture("bases");
  std::shared_ptr<SharedManualClock> realTime = std::make_shared<SharedManualClock>(50.0);
};

TEST_F(SystemBases, TheRoutineRunnerDrivesEnumeratorsToTheirEnd) {
  Kavra::Core::CoroutineMgr& routines = *Kavra::Core::CoroutineMgr::Instance();
  struct Row {
    const char* start;
    std::string firstStep, frames[3];
  };
  // The adapted enumerator notes nothing as it ends, so its third frame gives an empty text where
  // the explicit one gives "explicit done". Both need that third frame before the manager's count
  // is back to zero.
  for (const Row& row : {Row{"StartExplicit", "explicit 0", {"explicit 1", "explicit 2", "explicit done"}},
                         Row{"StartAdapted", "members 0", {"members 1", "members 2", ""}}}) {
    SCOPED_TRACE(row.start);
    f.Call("HotUpdateScripts.SystemBases", row.start);
    EXPECT_EQ(Take(), row.firstStep) << "the first step runs inside the start";
    for (const std::string& step : row.frames) EXPECT_EQ(Frame(), step);
    EXPECT_EQ(routines.Count(), 0u) << "the finished routine left the manager";
  }
}

TEST_F(SystemBases, TheEnumeratorAdaptorFindsMembersByNameAndMissesQuietly) {
  EXPECT_EQ(f.RunChecks("HotUpdateScripts.CoroutineAdapterChecks"), "");
}

TEST_F(SystemBases, AManagedExceptionReachesNativeCodeWhole) {
  Runtime::ManagedDelegate<void()> overriding(f.Call("HotUpdateScripts.SystemBases", "ThrowGameException"));
  try {
    overriding();
    ADD_FAILURE() << "no exception";
  } catch (const Runtime::ManagedException& e) {
    EXPECT_EQ(e.Type(), "HotUpdateScripts.SystemBases+GameException");
    EXPECT_EQ(e.Message(), "game message") << "the class's own message, not the base's";
  }
  Runtime::ManagedDelegate<void()> everything(f.Call("HotUpdateScripts.SystemBases", "ThrowWithEverything"));
  try {
    everything();
    ADD_FAILURE() << "no exception";
  } catch (const Runtime::ManagedException& e) {
    EXPECT_EQ(e.Message(), "outer");
    EXPECT_EQ(e.DataValue("level").value_or("<none>"), "3");
    // An ASSERT, because the next lines dereference the inner exception.
    ASSERT_NE(e.InnerException(), nullptr);
    EXPECT_EQ(e.InnerException()->Type(), "System.FormatException");
    EXPECT_EQ(e.InnerException()->Message(), "inner");
    // Looks for the file name and its colon only, so that edits which move lines in the C# source
    // do not break the test.
    EXPECT_NE(e.ManagedStackTrace().find("SystemBases.cs:"), std::string::npos) << e.ManagedStackTrace();
  }
}

// The delay runs on real time: 20 ms is short of 30, and 15 more make 35, so the next frame
// resumes the method. The queued action then counts game time from there: one default frame of
// 0.25 s is too early, the second reaches 0.5 s.
TEST_F(SystemBases, AnAsyncMethodAwaitsTheDelayAndTheMainThreadQueueFrameByFrame) {
  f.Call("HotUpdateScripts.SystemBases", "AwaitDelayThenMainThread");
  EXPECT_EQ(Take(), "begin");
  realTime->Advance(0.020);
  EXPECT_EQ(Frame(), "") << "20 of 30 ms";
  realTime->Advance(0.015);
  EXPECT_EQ(Frame(), "delay resumed on main");
  EXPECT_EQ(Frame(), "") << "0.25 of 0.5 s of game time";
  EXPECT_EQ(Frame(), "queued action on main|end on main");
}

}  // namespace
}  // namespace KavraTest
