// Reference counts, the two waiting pools and the 5-second unload cycle on a manual clock, the tick's
// delays, and the entry state machine's corners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/asset_component.h"
#include "content/bundle_manager_fixture.h"
#include "content/load_base.h"
#include "content/timer_await.h"

namespace content_test {
namespace {

using Vessa::AssetComponent;
using Vessa::LoadState;

// Starts each test from one known state: Hero loaded once through the path table, its bundle and
// the two dependencies held with it, and the unload timer at zero. Times in the tests can then be
// added up from a cycle boundary.
class UnloadPools : public BundleManagerTest {
 protected:
  void SetUp() override {
    BundleManagerTest::SetUp();
    WritePackage(Shipped("Main"), MainPackage());
    ASSERT_TRUE(Initialize("Main"));
    ASSERT_NE(AssetComponent::Load("Assets/Game/Hero.txt"), nullptr);  // holds game, common and ui
    ASSERT_EQ(Entry("Main", "game.ab")->RefCount(), 1);
    Frame(5.0f);  // a cycle runs now: the times below count from it
    ASSERT_FLOAT_EQ(AssetComponent::UnloadTimer(), 0.0f);
  }

  bool GameLoaded() { return Engine::Bundle::Find("Main/game.ab") != nullptr; }
};

// A released bundle enters the first pool at once. The next cycle copies it to the second pool,
// and the cycle after that unloads it. The wait is therefore between 5 and 10 seconds, depending
// on where in the cycle the release falls.
TEST_F(UnloadPools, AReleaseUnloadsAtTheSecondCycleAfterIt) {
  struct Case {
    float afterCycle;     // when the release comes
    float unloadedAfter;  // seconds after the release
  };
  // Released 4.9 s after a cycle: 0.1 s to the next one plus 5 s makes 5.1 s. Released 0.1 s after
  // a cycle: 4.9 s plus 5 s makes 9.9 s.
  const Case cases[] = {{4.9f, 5.1f}, {0.1f, 9.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "released " << c.afterCycle << " s after a cycle");
    // In the first round the path is already loaded and this adds no second hold, so the single
    // UnLoadByPath below is enough. In the second round it loads the bundle that the first round
    // unloaded.
    ASSERT_NE(AssetComponent::Load("Assets/Game/Hero.txt"), nullptr);
    while (AssetComponent::UnloadTimer() != 0.0f) Frame(0.5f);  // back at a cycle
    Frame(c.afterCycle);
    AssetComponent::UnLoadByPath("Assets/Game/Hero.txt");
    EXPECT_TRUE(AssetComponent::PreUnLoadPool().ContainsBundle("game.ab"));
    EXPECT_FALSE(AssetComponent::TrueUnLoadPool().ContainsBundle("game.ab"));
    // Frames up to 0.1 s before the unload, then 0.1 s.
    float passed = 0;
    const float firstCycleIn = 5.0f - c.afterCycle;
    Frame(firstCycleIn);
    passed += firstCycleIn;
    EXPECT_TRUE(AssetComponent::TrueUnLoadPool().ContainsBundle("game.ab")) << "copied at the next cycle";
    EXPECT_TRUE(GameLoaded());
    Frame(4.9f);
    passed += 4.9f;
    EXPECT_TRUE(GameLoaded()) << passed << " s after the release";
    Frame(0.1f);
    passed += 0.1f;
    // The times are sums of floats, so they are compared with a tolerance.
    EXPECT_NEAR(passed, c.unloadedAfter, 1e-4);
    EXPECT_FALSE(GameLoaded()) << passed << " s after the release";
    EXPECT_EQ(Entry("Main", "game.ab")->State(), LoadState::NoLoad);
    EXPECT_FALSE(AssetComponent::PreUnLoadPool().ContainsBundle("game.ab"));
    EXPECT_FALSE(AssetComponent::TrueUnLoadPool().ContainsBundle("game.ab"));
  }
}

// After one cycle the bundle sits in both pools. Taking it again must remove it from both: left in
// either one, it would be unloaded by a later cycle while in use.
TEST_F(UnloadPools, TakingAWaitingBundleAgainFetchesNothingAndKeepsItLoaded) {
  AssetComponent::UnLoadByPath("Assets/Game/Hero.txt");
  Frame(5.0f);
  ASSERT_TRUE(AssetComponent::TrueUnLoadPool().ContainsBundle("game.ab"));
  const int reads = Reads("Main", "game.ab");
  ASSERT_NE(AssetComponent::Load("Assets/Game/Hero.txt"), nullptr);
  EXPECT_EQ(Reads("Main", "game.ab"), reads) << "taken again, not read again";
  EXPECT_FALSE(AssetComponent::PreUnLoadPool().ContainsBundle("game.ab"));
  EXPECT_FALSE(AssetComponent::TrueUnLoadPool().ContainsBundle("game.ab"));
  // Four cycles, more than the two that an unload takes.
  for (int i = 0; i < 4; ++i) Frame(5.0f);
  EXPECT_TRUE(GameLoaded());
}

TEST_F(UnloadPools, TakingABundleThatIsHeldTouchesNoPool) {
  // A handler owned by the caller counts separately from the path table. Its release brings the
  // count from 2 to 1, and only a count of 0 sends an entry to the pool.
  Vessa::LoadHandlerRef extra;
  AssetComponent::Load(extra, "Assets/Game/Hero.txt");
  EXPECT_EQ(Entry("Main", "game.ab")->RefCount(), 2);
  extra.UnLoad();
  EXPECT_TRUE(AssetComponent::PreUnLoadPool().Empty()) << "still held by the path table";
}

TEST_F(UnloadPools, OneLongFrameRunsOneCycleAndDropsTheExcess) {
  AssetComponent::UnLoadByPath("Assets/Game/Hero.txt");
  // 12 s covers two full periods, but the timer goes back to 0 and not to the 2 s left over. Two
  // cycles in this frame would have copied and unloaded the bundle at once.
  Frame(12.0f);
  EXPECT_FLOAT_EQ(AssetComponent::UnloadTimer(), 0.0f);
  EXPECT_TRUE(GameLoaded()) << "one cycle only copies it";
  EXPECT_TRUE(AssetComponent::TrueUnLoadPool().ContainsBundle("game.ab"));
}

TEST_F(UnloadPools, TimeScaleZeroStopsTheCycleAndTheDelays) {
  AssetComponent::UnLoadByPath("Assets/Game/Hero.txt");
  bool done = false;
  Vessa::TimeAwaitHelper::AwaitTime(0.5f).OnCompleted([&](const Vessa::SignalTask&) { done = true; });
  // With the scale at zero the 25 s of frames below count as no time, for the unload cycle and for
  // the delay alike.
  Engine::Time::SetTimeScale(0);
  for (int i = 0; i < 5; ++i) Frame(5.0f);
  EXPECT_TRUE(GameLoaded());
  EXPECT_FALSE(done);
  Engine::Time::SetTimeScale(1);
  // The full 0.5 s is still due, which shows that none of it ran down while time stood still.
  Frame(0.5f);
  EXPECT_TRUE(done);
}

TEST_F(UnloadPools, DelaysCompleteInTheOrderTheyRunOutEachInTheFirstTickPastItsTime) {
  std::vector<std::string> order;
  // The name is captured by value because it is a parameter that ends with this call; the list is
  // captured by reference so that all callbacks write to the same one.
  auto note = [&](std::string name) { return [&order, name](const Vessa::SignalTask&) { order.push_back(name); }; };
  // Asked for in the reverse of the order in which they run out, so that order of request and
  // order of completion cannot be mixed up.
  Vessa::TimeAwaitHelper::AwaitTime(1.0f).OnCompleted(note("1s"));
  Vessa::TimeAwaitHelper::AwaitTime(0.5f).OnCompleted(note("0.5s"));
  Vessa::TimeAwaitHelper::AwaitTime(0.0f).OnCompleted(note("0s"));
  EXPECT_TRUE(order.empty()) << "not even 0 s completes inside the call";
  Frame(0.25f);
  EXPECT_EQ(order, std::vector<std::string>{"0s"});
  // The running total is 0.5 s. Steps of 0.25 s are exact in binary, so a delay is reached
  // precisely and not one tick late.
  Frame(0.25f);
  EXPECT_EQ(order, (std::vector<std::string>{"0s", "0.5s"}));
  // A delay asked by code that a completed delay resumed is first served in the next tick.
  Vessa::TimeAwaitHelper::AwaitTime(0.25f).OnCompleted([&](const Vessa::SignalTask&) {
    order.push_back("0.25s");
    Vessa::TimeAwaitHelper::AwaitTime(0.0f).OnCompleted(note("chained"));
  });
  Frame(0.25f);
  EXPECT_EQ(order, (std::vector<std::string>{"0s", "0.5s", "0.25s"})) << "the chained one waits for the next tick";
  // The total is now 1.0 s: the oldest delay runs out, and the chained one gets its first tick.
  Frame(0.25f);
  EXPECT_EQ(order, (std::vector<std::string>{"0s", "0.5s", "0.25s", "1s", "chained"}));
  EXPECT_EQ(Vessa::TimeAwaitHelper::RunningCount(), 0u);
  // Three delays ran at the same time at the start, so at least three timers must exist by now;
  // later delays may have reused them.
  EXPECT_GE(Vessa::TimeAwaitHelper::IdleCount(), 3u) << "idle timers are kept for reuse";
}

TEST_F(UnloadPools, DownloadCallbacksGetTheFrameTimeInOrderUntilRemoved) {
  std::vector<std::string> calls;
  // Declared before the first callback, which captures it by reference: the number is assigned
  // only when the second callback has been added, and is read when the tick runs.
  int second = 0;
  const int first = AssetComponent::AddDownLoadAction([&](float dt) {
    calls.push_back("a" + std::to_string(static_cast<int>(dt * 1000)));
    AssetComponent::RemoveDownLoadAction(second);  // removed during the tick: does not run
  });
  second = AssetComponent::AddDownLoadAction([&](float) { calls.push_back("b"); });
  Frame(0.25f);
  AssetComponent::RemoveDownLoadAction(first);
  Frame(0.25f);
  // 0.25 s is noted as 250 ms. There is no "b", and no second "a" after the removal.
  EXPECT_EQ(calls, std::vector<std::string>{"a250"});
  EXPECT_EQ(AssetComponent::DownLoadActionCount(), 0u);
}

TEST_F(UnloadPools, TheForcedUnloadEmptiesBothPoolsAndLogsWhatItUnloads) {
  // Cleared so that the checks below, above all the one for an absent line, see nothing but this
  // call's output.
  log->Clear();
  AssetComponent::ForceUnLoadAll();
  EXPECT_TRUE(Logged("调用卸载等待卸载资源 数量 = 0  TrueUnLoadPool? = 0"));
  // The trailing space matters: the summary line contains the same word, but followed by other
  // characters.
  EXPECT_FALSE(Logged("卸载 "));

  AssetComponent::UnLoadByPath("Assets/Game/Hero.txt");
  Frame(5.0f);
  // Releasing the one path also released both dependencies, so three entries wait.
  ASSERT_EQ(AssetComponent::TrueUnLoadPool().Count(), 3u);
  const float timer = AssetComponent::UnloadTimer();
  log->Clear();
  AssetComponent::ForceUnLoadAll();
  EXPECT_TRUE(Logged("调用卸载等待卸载资源 数量 = 3  TrueUnLoadPool? = 3"));
  EXPECT_TRUE(Logged("卸载 Assets/Game/Hero.txt"));
  EXPECT_TRUE(Logged("卸载 shared"));
  EXPECT_TRUE(Logged("卸载 Assets/UI/"));
  // The three entries sit in both pools, six places in all, and still are unloaded once each.
  EXPECT_EQ(CountLogged("调用 unload"), 3u);
  EXPECT_TRUE(AssetComponent::PreUnLoadPool().Empty());
  EXPECT_TRUE(AssetComponent::TrueUnLoadPool().Empty());
  EXPECT_FALSE(GameLoaded());
  EXPECT_FLOAT_EQ(AssetComponent::UnloadTimer(), timer) << "the cycle's time runs on";
}

// Entries leave the pools when their count rises from 0. If an unbalanced release took it to -1,
// the next take would only reach 0, and the bundle would be unloaded while in use.
TEST_F(UnloadPools, AReleaseAtZeroIsRefusedSoALaterTakeStillLeavesThePool) {
  AssetComponent::UnLoadByPath("Assets/Game/Hero.txt");
  Vessa::LoadBase* game = Entry("Main", "game.ab");
  ASSERT_EQ(game->RefCount(), 0);
  log->Clear();
  game->SubRefCount();  // an unbalanced release
  EXPECT_TRUE(Logged("资源未被加载，引用不可能减少\nAssets/Game/Hero.txt"));
  EXPECT_EQ(game->RefCount(), 0);
  // Taken again from 0: it leaves the pools, so the cycle does not unload a bundle in use.
  ASSERT_NE(AssetComponent::Load("Assets/Game/Villain.txt"), nullptr);
  // Villain comes from the same bundle and shares Hero's entry, so loading it raises this count.
  EXPECT_EQ(game->RefCount(), 1);
  EXPECT_FALSE(AssetComponent::PreUnLoadPool().ContainsBundle("game.ab"));
  for (int i = 0; i < 3; ++i) Frame(5.0f);
  EXPECT_TRUE(GameLoaded());
}

// --- The entry state machine -------------------------------------------------------------------------------

class Entries : public BundleManagerTest {
 protected:
  // Nothing is loaded here, so the tests meet their entries untouched. One more path names a
  // bundle that does not exist, for the failing read.
  void SetUp() override {
    BundleManagerTest::SetUp();
    PackageFiles files = MainPackage();
    files.fileLogs += "<Assets/Gone.txt|gone.ab>\n";  // no such bundle file
    WritePackage(Shipped("Main"), files);
    ASSERT_TRUE(Initialize("Main"));
  }
};

TEST_F(Entries, ACountThatReachesZeroWhileLoadingPoolsTheEntryWhenItsLoadEnds) {
  Vessa::LoadBase* game = Entry("Main", "game.ab");
  bool loaded = false;
  // The count is taken at the call, not when the load ends, so the release below brings it to 0 in
  // the middle of the load.
  game->LoadBundleAsync([&] { loaded = true; });
  EXPECT_EQ(game->State(), LoadState::Loading);
  game->SubRefCount();
  EXPECT_TRUE(Logged("资源加载中，等加载完成后再进入卸载逻辑\nAssets/Game/Hero.txt"));
  EXPECT_TRUE(AssetComponent::PreUnLoadPool().Empty());
  // The number of frames is bounded, so a waiter that is never completed fails the test and does
  // not hang it.
  for (int i = 0; i < 5 && !loaded; ++i) Frame();
  ASSERT_TRUE(loaded) << "its waiter is still completed";
  EXPECT_EQ(game->State(), LoadState::Finish);
  EXPECT_TRUE(AssetComponent::PreUnLoadPool().ContainsBundle("game.ab"));
}

// The synchronous load overtakes a read under way: it creates the bundle and completes the waiters
// within the call. What the older read delivers afterwards must be ignored, as creating the same
// bundle twice would fail.
TEST_F(Entries, ASynchronousLoadDuringTheReadFinishesItAndTheLateBytesAreDropped) {
  Vessa::LoadBase* game = Entry("Main", "game.ab");
  int waiters = 0;
  game->LoadBundleAsync([&] { ++waiters; });
  game->LoadBundle();
  EXPECT_EQ(game->State(), LoadState::Finish);
  ASSERT_NE(game->LoadedBundle(), nullptr);
  EXPECT_EQ(waiters, 1) << "the synchronous read completes the waiters";
  // One count for each of the two calls, although they share one load.
  EXPECT_EQ(game->RefCount(), 2);
  Engine::Bundle* bundle = game->LoadedBundle();
  // Frames in which the overtaken read can still deliver its bytes.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(waiters, 1);
  EXPECT_EQ(game->LoadedBundle(), bundle);
  EXPECT_FALSE(Logged("cannot be loaded")) << "no second creation of the same bundle";
}

// Differs from the case before in the stage: the read is over and the bundle is being created. The
// caller gets the bundle at once, but the entry stays in Loading, with its waiters pending, until
// the creation reports its end in the next frame.
TEST_F(Entries, ASynchronousLoadDuringThePendingCreationGetsTheBundleAtOnceAndTheWaitersLater) {
  // Slows the creation down so that it spans several frames and can be caught half-way.
  Engine::Bundle::SetBytesPerFrame(8);
  Vessa::LoadBase* game = Entry("Main", "game.ab");
  int waiters = 0;
  game->OpenProgress();
  game->LoadBundleAsync([&] { ++waiters; });
  Frame();  // read; the creation checks 8 bytes per frame
  ASSERT_EQ(game->State(), LoadState::Loading);
  // A finished read accounts for at least half of the progress; the pending creation keeps it
  // below 1.
  EXPECT_GE(game->GetProgress(), 0.5f);
  EXPECT_LT(game->GetProgress(), 1.0f);
  game->LoadBundle();
  EXPECT_TRUE(
      Logged("同步加载了正在异步加载的资源, 打断异步加载资源会导致所有异步加载的资源都立刻同步加载出来。资源名: "
             "Assets/Game/Hero.txt\nEngine.Bundle包名: game.ab"));
  EXPECT_NE(game->LoadedBundle(), nullptr);
  EXPECT_EQ(waiters, 0) << "settled by the creation's notification";
  EXPECT_EQ(game->State(), LoadState::Loading);
  Frame();
  EXPECT_EQ(waiters, 1);
  EXPECT_EQ(game->State(), LoadState::Finish);
  EXPECT_FLOAT_EQ(game->GetProgress(), 1.0f);
}

TEST_F(Entries, AWaiterThatLoadsTheSameEntryFromInsideItsCompletionIsServed) {
  Vessa::LoadBase* game = Entry("Main", "game.ab");
  bool inner = false;
  // The second request arrives while the entry is still completing the first. It must be neither
  // lost nor left waiting, and it takes a count of its own.
  game->LoadBundleAsync([&] { game->LoadBundleAsync([&] { inner = true; }); });
  for (int i = 0; i < 5 && !inner; ++i) Frame();
  EXPECT_TRUE(inner);
  EXPECT_EQ(game->RefCount(), 2);
}

TEST_F(Entries, AFailedReadFinishesWithoutABundleAndUnloadOnlyResetsTheState) {
  Vessa::LoadBase* gone = Entry("Main", "gone.ab");
  bool loaded = false;
  gone->LoadBundleAsync([&] { loaded = true; });
  for (int i = 0; i < 5 && !loaded; ++i) Frame();
  ASSERT_TRUE(loaded);
  // Finish means that the attempt is over, not that there is a bundle, so LoadedBundle() has to be
  // checked for null.
  EXPECT_EQ(gone->State(), LoadState::Finish);
  EXPECT_EQ(gone->LoadedBundle(), nullptr);
  EXPECT_EQ(AssetComponent::Load("Assets/Gone.txt"), nullptr);
  gone->UnLoad();
  EXPECT_EQ(gone->State(), LoadState::NoLoad);
  // The asynchronous load and the Load call each took a count, though neither got a bundle. UnLoad
  // resets the state and does not touch the count.
  EXPECT_EQ(gone->RefCount(), 2) << "the count is kept";
}

TEST_F(Entries, ProgressNeedsToBeOpened) {
  Vessa::LoadBase* game = Entry("Main", "game.ab");
  // Progress reads 0 both before and after opening; the log line is what tells the two apart.
  EXPECT_FLOAT_EQ(game->GetProgress(), 0.0f);
  EXPECT_TRUE(Logged("未打开进度统计无法获取进度"));
  game->OpenProgress();
  EXPECT_FLOAT_EQ(game->GetProgress(), 0.0f);
  game->LoadBundle();
  EXPECT_FLOAT_EQ(game->GetProgress(), 1.0f);
}

TEST_F(Entries, ABundleNameThatWouldLeaveThePackageFolderIsRefused) {
  PackageFiles files = MainPackage();
  // After C++ escaping the log holds "..\..\outside.ab" and "sub\\evil2.ab", the second with an
  // empty segment between its two backslashes.
  files.fileLogs = "<Assets/Evil.txt|..\\..\\outside.ab>\n<Assets/Evil2.txt|sub\\\\evil2.ab>\n";
  WritePackage(Shipped("Evil"), files);
  WriteFile(folder.Path() / "outside.ab", "x");
  // Initialisation succeeds: bundle names are not checked when the log is read, but when a bundle
  // is about to be loaded.
  ASSERT_TRUE(Initialize("Evil"));
  // Taken after the initialisation, whose own log reads are counted too.
  const int gets = web->TotalGetCount();
  EXPECT_EQ(AssetComponent::Load("Assets/Evil.txt", "Evil"), nullptr);
  EXPECT_TRUE(Logged("refused file name \"..\\..\\outside.ab\""));
  auto task = AssetComponent::LoadAsync("Assets/Evil2.txt", "Evil");
  EXPECT_TRUE(task.IsCompleted()) << "refused at once, nothing to wait for";
  EXPECT_EQ(task.Result().Get(), nullptr);
  EXPECT_TRUE(Logged("an empty segment"));
  EXPECT_EQ(web->TotalGetCount(), gets) << "no bundle read was started";
}

}  // namespace
}  // namespace content_test
