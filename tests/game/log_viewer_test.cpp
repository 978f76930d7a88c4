// The in-game log viewer: capture from any thread, collapse and counters, filters, the memory cap, the
// saved file, stored settings, and the overlay driven through the headless GUI pass with the pointer and
// typed text (buttons found by their labels in what the last frame drew).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/stored_settings.h"
#include "game/debug/battle_out_put.h"
#include "game/debug/log_viewer.h"
#include "ui/immediate/immediate_gui.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/ui_registration.h"

namespace Kavra::Game {
namespace {

using Engine::UI::ImmediateGui;
using Kind = LogViewer::_LogType;

// Answers each "OnLog" by logging a line of its own, as another component of the viewer's object might.
class OnLogAnswer final : public Engine::Component {
 public:
  bool ReceiveMessage(std::string_view method, Engine::MessageArgs args) override {
    // Other messages go on to the base class, so the component still answers them as usual.
    if (method != LogViewer::OnLogMessage) return Component::ReceiveMessage(method, args);
    // The message carries the entry as a shared pointer inside an any; a different type there
    // would make the cast throw.
    auto log = std::any_cast<std::shared_ptr<LogViewer::Log>>(args[0]);
    // The answer is itself a log line and comes back here as another "OnLog". The prefix test
    // stops the chain after "answer to question", which would otherwise grow with each frame.
    if (log->condition->rfind("answer", 0) != 0) Engine::Debug::Log("answer to " + *log->condition);
    return true;
  }
};

// Gives each test an empty engine, GUI, settings store and data folder, and steps frames by hand
// with a manual clock. Log output is gathered in a list instead of being printed, so tests can
// look for a line there as well as in the viewer.
class LogViewerTest : public ::testing::Test {
 protected:
  LogViewerTest() {
    Engine::EngineState::Reset();
    Engine::UI::ResetUiState();
    ImmediateGui::Reset();
    Engine::FrameLoop::Get().SetClock(clock);
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Engine::Application::SetWritableDataFolder(data.string());
    Engine::StoredSettings::Unload();
    Engine::StoredSettings::DeleteAll();
    Engine::Debug::SetOutput([this](Engine::LogType, const std::string& line) {
      // Lines arrive on whichever thread logs, so the list needs the lock here and in Printed.
      std::lock_guard lock(outputMutex);
      output.push_back(line);
    });
    // A static switch that outlives the test, so it is put back both here and in the destructor.
    APIs::BattleOutPut::DebugHooksEnabled = false;
  }
  ~LogViewerTest() override {
    Engine::EngineState::Reset();
    ImmediateGui::Reset();
    // The output function captures this fixture, so it must be taken out before the fixture is
    // gone.
    Engine::Debug::ResetOutput();
    Engine::StoredSettings::DeleteAll();
    Engine::StoredSettings::Unload();
    APIs::BattleOutPut::DebugHooksEnabled = false;
    std::filesystem::remove_all(data);
  }

  LogViewer& Viewer() {
    // Tests that reset the engine state call this again for a new viewer, as the old reference
    // ends with its object.
    auto& object = Engine::SceneObject::Create("Reporter");
    return object.AddComponent<LogViewer>();
  }
  void Frame(float dt = 1.0f / 30) {
    // The clock and the step get the same dt, so code that reads the time and code that uses the
    // frame length agree.
    clock->Advance(dt);
    Engine::FrameLoop::Get().Step(dt);
  }
  const ImmediateGui::Widget& Drawn(std::string_view label) {
    const ImmediateGui::Widget* w = ImmediateGui::Get().Find(label);
    // Throwing ends the test with the missing label in the message; returning null would crash in
    // the caller.
    if (w == nullptr) throw std::runtime_error("nothing labelled \"" + std::string(label) + "\" was drawn");
    return *w;
  }
  // Points at the widget, presses and releases over it, one frame each, and draws what that led to.
  void Click(std::string_view label) {
    const auto& w = Drawn(label);
    // Being listed is not enough: the widget must also have left geometry inside its rectangle.
    EXPECT_GT(ImmediateGui::Get().VerticesWithin(w.rect), 0u) << label << " is drawn";
    // The centre is copied now because the widget belongs to the last drawn frame and the frames
    // below draw anew.
    const auto c = w.rect.Center();
    // The pointer's y counts up from the bottom and the GUI's down from the top, so it is flipped:
    // with a height of 600, a centre at 100 becomes 500.
    Engine::UI::Input::SetPointerPosition({c.x, static_cast<float>(Engine::UI::Screen::Height()) - c.y});
    Frame();
    Engine::UI::Input::SetPrimaryButton(true);
    Frame();
    Engine::UI::Input::SetPrimaryButton(false);
    Frame();
    // The release takes effect in the frame before, perhaps after parts of it were drawn; this one
    // draws the result, so the next lookup finds the new state.
    Frame();
  }
  void TypeInto(std::string_view field, std::string_view text) {
    // The click gives the field the focus that the typed text goes to, and the frame after typing
    // hands the text over.
    Click(field);
    ImmediateGui::Get().Type(text);
    Frame();
  }
  bool Printed(std::string_view fragment) {
    std::lock_guard lock(outputMutex);
    for (const auto& line : output)
      if (line.find(fragment) != std::string::npos) return true;
    return false;
  }
  static std::vector<std::string> Conditions(const std::vector<std::shared_ptr<LogViewer::Log>>& list) {
    std::vector<std::string> texts;
    for (const auto& log : list) texts.push_back(*log->condition);
    return texts;
  }

  std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>(10.0);
  // Set here because the constructor body already uses the clock and the folder. The process id
  // keeps parallel test processes apart.
  std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("kavra-log-viewer-" + std::to_string(::getpid()));
  std::mutex outputMutex;
  std::vector<std::string> output;
};

TEST_F(LogViewerTest, IdenticalEntriesCollapseAndEveryKindIsCounted) {
  LogViewer& viewer = Viewer();
  // Entries collapse when both text and stack match. The three "at A" become one with count 3 and
  // "at B" stays separate, so 4 plain logs collapse to 2, and all 7 entries to 5.
  for (int i = 0; i < 3; ++i) Engine::Debug::Emit(Engine::LogType::Log, "same", "at A");
  Engine::Debug::Emit(Engine::LogType::Log, "same", "at B");
  Engine::Debug::LogWarning("careful");
  Engine::Debug::LogError("broken");
  Engine::Debug::Emit(Engine::LogType::Exception, "thrown", "at C");
  EXPECT_TRUE(viewer.logs.empty()) << "entries wait for the frame";
  Frame();
  ASSERT_EQ(viewer.logs.size(), 7u);
  EXPECT_EQ(viewer.collapsedLogs.size(), 5u);
  EXPECT_EQ(viewer.logsDic["same"]["at A"]->count, 3);
  EXPECT_EQ(viewer.numOfLogs, 4);
  EXPECT_EQ(viewer.numOfCollapsedLogs, 2);
  EXPECT_EQ(viewer.numOfLogsWarning, 1);
  EXPECT_EQ(viewer.numOfLogsError, 2) << "errors and exceptions";
  EXPECT_EQ(viewer.numOfCollapsedLogsError, 2);
  // The conditions are pointers, so this compares addresses: the second "same" must point to the
  // text of the first, not to an equal copy.
  EXPECT_EQ(viewer.collapsedLogs.front()->condition, viewer.logs[1]->condition) << "one shared copy of a text";

  viewer.DoShow();
  // Click looks a button up in what the last frame drew, so the overlay needs one frame after
  // DoShow.
  Frame();
  Click("Collapse logs");
  EXPECT_TRUE(viewer.collapse);
  // "same" is listed twice because its two stacks are separate entries.
  EXPECT_EQ(Conditions(viewer.currentLog), (std::vector<std::string>{"same", "same", "careful", "broken", "thrown"}));
  EXPECT_NE(ImmediateGui::Get().Find("[log] same (3)##row0"), nullptr) << "the count shows while collapsing";
  Click("Clear logs");
  EXPECT_TRUE(viewer.logs.empty());
  EXPECT_EQ(viewer.numOfLogs + viewer.numOfLogsError + viewer.numOfCollapsedLogs, 0);
}

TEST_F(LogViewerTest, FiltersByKindAndByTextIgnoringCase) {
  struct Case {
    const char* what;
    void (*set)(LogViewer&);
    std::vector<std::string> listed;
  };
  // The switches are set before any entry arrives, so these cases test the filter applied while
  // adding. Exceptions go with the errors switch, and "at x" occurs just in a stack, so that
  // filter lists nothing.
  const Case cases[] = {
      {"warnings hidden", [](LogViewer& v) { v.showWarning = false; }, {"hello world", "Bad thing", "thrown"}},
      {"errors hidden", [](LogViewer& v) { v.showError = false; }, {"hello world", "Careful now"}},
      {"plain logs hidden", [](LogViewer& v) { v.showLog = false; }, {"Careful now", "Bad thing", "thrown"}},
      {"upper-case filter", [](LogViewer& v) { v.filterText = "HELLO"; }, {"hello world"}},
      {"filter on the text only", [](LogViewer& v) { v.filterText = "at x"; }, {}},
  };
  for (const Case& c : cases) {
    // The viewer of the last case has to go first, because a second one would be destroyed as soon
    // as it is added.
    Engine::EngineState::Reset();
    LogViewer& viewer = Viewer();
    c.set(viewer);
    Engine::Debug::Log("hello world");
    Engine::Debug::LogWarning("Careful now");
    Engine::Debug::LogError("Bad thing");
    Engine::Debug::Emit(Engine::LogType::Exception, "thrown", "at x");
    Frame();
    EXPECT_EQ(Conditions(viewer.currentLog), c.listed) << c.what;
    // Hidden entries are counted too: one log, one warning and two under errors.
    EXPECT_EQ(viewer.numOfLogs + viewer.numOfLogsWarning + viewer.numOfLogsError, 4) << c.what << ": all counted";
  }
}

TEST_F(LogViewerTest, TheSearchFieldAndKindTogglesOfTheToolbarRefilter) {
  LogViewer& viewer = Viewer();
  Engine::Debug::Log("hello world");
  Engine::Debug::Log("goodbye");
  Engine::Debug::LogWarning("hello warning");
  viewer.DoShow();
  Frame();
  TypeInto("Search for logs##filterText", "HELLO");
  // The field keeps the text as typed; case is ignored only when matching.
  EXPECT_EQ(viewer.filterText, "HELLO");
  EXPECT_EQ(Conditions(viewer.currentLog), (std::vector<std::string>{"hello world", "hello warning"}));
  // Both filters apply together: the text filter is still on and the warning now drops out of its
  // two matches.
  Click("show or hide warnings");
  EXPECT_EQ(Conditions(viewer.currentLog), (std::vector<std::string>{"hello world"}));
}

TEST_F(LogViewerTest, CaptureFromEightThreadsLosesNothing) {
  LogViewer& viewer = Viewer();
  constexpr int kThreads = 8, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) Engine::Debug::Log("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  // Frames drain while the threads still log.
  for (int i = 0; i < 3; ++i) Frame();
  for (auto& thread : threads) thread.join();
  Frame();
  ASSERT_EQ(viewer.logs.size(), static_cast<size_t>(kThreads * kLines));
  std::set<std::string> seen;
  std::vector<int> next(kThreads, 0);
  for (const auto& log : viewer.logs) {
    seen.insert(*log->condition);
    int t = 0, i = 0;
    ASSERT_EQ(std::sscanf(log->condition->c_str(), "thread %d line %d", &t, &i), 2);
    // Each thread has its own counter, since the order between threads is not fixed; a lost,
    // doubled or swapped line breaks the sequence.
    EXPECT_EQ(i, next[t]++) << "each thread's lines in the order it logged them";
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST_F(LogViewerTest, ALineLoggedWhileAddingNeitherDeadlocksNorIsLost) {
  LogViewer& viewer = Viewer();
  // Sits on the viewer's own object, where the "OnLog" messages are delivered.
  viewer.Owner().AddComponent<OnLogAnswer>();
  Engine::Debug::Log("question");
  // A frame that deadlocked would never return: run it on a thread and wait with a bound.
  auto done = std::make_shared<std::promise<void>>();
  // The future is taken before the thread starts. The promise is shared, so the detached thread
  // keeps it alive by itself.
  auto finished = done->get_future();
  std::thread([this, done] {
    Frame();
    done->set_value();
  }).detach();
  // The thread is detached because joining a deadlocked one would hang as well. On a timeout the
  // process ends without destructors, since unwinding would tear down the fixture while the stuck
  // thread still uses it.
  if (finished.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::cerr << "The frame adding entries deadlocked on a line logged while adding.\n";
    std::_Exit(1);
  }
  // The answer was logged during this frame's adding, so it waits for the next frame instead of
  // joining the list being worked on.
  EXPECT_EQ(Conditions(viewer.logs), std::vector<std::string>{"question"});
  Frame();
  EXPECT_EQ(Conditions(viewer.logs), (std::vector<std::string>{"question", "answer to question"}));
}

TEST_F(LogViewerTest, TheMemoryCapClearsEverythingAndSaysSo) {
  LogViewer& viewer = Viewer();
  viewer.maxSize = 0.001f;  // 1048 bytes: one entry of 200 characters fits, two do not
  Engine::Debug::Log(std::string(200, 'a'));
  Frame();
  ASSERT_EQ(viewer.logs.size(), 1u);
  EXPECT_GT(viewer.TotalMemUsage(), 0.0f);
  Engine::Debug::Log(std::string(200, 'b'));
  Frame();
  EXPECT_TRUE(viewer.logs.empty());
  EXPECT_TRUE(viewer.collapsedLogs.empty());
  EXPECT_TRUE(viewer.samples.empty());
  EXPECT_EQ(viewer.numOfLogs, 0);
  // Compared with exactly 0, so the total has to be set back and not merely come close.
  EXPECT_EQ(viewer.TotalMemUsage(), 0.0f);
  EXPECT_TRUE(Printed("Memory Usage Reach0.001 mb So It is Cleared"));
  // The notice comes in as an ordinary entry and must fit under the cap itself; otherwise it would
  // be cleared in turn and a new one logged.
  Frame();
  EXPECT_EQ(Conditions(viewer.logs), std::vector<std::string>{"Memory Usage Reach0.001 mb So It is Cleared"})
      << "the notice, logged while adding, arrives next frame";
}

TEST_F(LogViewerTest, SavingReplacesLogsTxtWithOneRecordPerEntry) {
  LogViewer& viewer = Viewer();
  Engine::Debug::Log("first");
  Engine::Debug::LogWarning("second");
  Engine::Debug::Emit(Engine::LogType::Exception, "third", "at Game.Run ()");
  Engine::Debug::LogAssertion("fourth");
  viewer.DoShow();
  Frame();
  Click("Save logs to device");
  const auto path = data / "logs.txt";
  auto read = [&] {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // A record is the kind, the text and the stack, each ended by a line feed. An empty stack
  // therefore leaves a blank line, while the exception's stack fills that place and "Assert"
  // follows directly.
  EXPECT_EQ(read(), "Log\nfirst\n\nWarning\nsecond\n\nException\nthird\nat Game.Run ()\nAssert\nfourth\n\n");
  EXPECT_TRUE(Printed("Saving logs to " + path.string()));
  // With the list emptied, any older text in the file after the second save could only be left
  // over from the first.
  Click("Clear logs");
  Engine::Debug::LogError("only");
  // Without this frame the new entry would still be waiting and the save would miss it.
  Frame();
  viewer.SaveLogsToDevice();
  EXPECT_EQ(read(), "Error\nonly\n\n") << "the second save replaces the first";
}

TEST_F(LogViewerTest, StoredFlagsAreOnOnlyForOne) {
  struct Case {
    const char* key;
    std::optional<int> stored;
    // A pointer to the member lets one table check different flags of the viewer.
    bool LogViewer::*flag;
    bool expected;
  };
  // A stored value counts as on only when it is 1, so 2 turns off even showLog, which is on by
  // default. With nothing stored the defaults hold: showLog on, collapse off.
  const Case cases[] = {
      {"LogViewer_show", 1, &LogViewer::show, true},
      {"LogViewer_show", 2, &LogViewer::show, false},
      {"LogViewer_showLog", 2, &LogViewer::showLog, false},
      {"LogViewer_showLog", 0, &LogViewer::showLog, false},
      {"LogViewer_showLog", std::nullopt, &LogViewer::showLog, true},
      {"LogViewer_collapse", std::nullopt, &LogViewer::collapse, false},
  };
  for (const Case& c : cases) {
    Engine::EngineState::Reset();
    Engine::StoredSettings::DeleteAll();
    if (c.stored) Engine::StoredSettings::SetInt(c.key, *c.stored);
    LogViewer& viewer = Viewer();
    EXPECT_EQ(viewer.*c.flag, c.expected) << c.key << " stored as " << (c.stored ? std::to_string(*c.stored) : "none");
    // The show flag must also have its effect: the overlay component is there right after
    // creation, without a DoShow.
    if (c.flag == &LogViewer::show) {
      EXPECT_EQ(viewer.Owner().GetComponent<LogViewerGUI>() != nullptr, c.expected) << "shown at start";
    }
  }
  Engine::EngineState::Reset();
  // Removes what the last case stored, so the keys read below can only come from SaveSettings.
  Engine::StoredSettings::DeleteAll();
  LogViewer& viewer = Viewer();
  viewer.filterText = "boss";
  viewer.showCopyButton = false;
  viewer.SaveSettings();
  EXPECT_EQ(Engine::StoredSettings::GetString("LogViewer_filterText"), "boss");
  EXPECT_EQ(Engine::StoredSettings::GetInt("LogViewer_showLog"), 1);
  EXPECT_FALSE(Engine::StoredSettings::HasKey("LogViewer_showCopyButton")) << "the copy switch is not written";
}

TEST_F(LogViewerTest, RowsOfASceneOutsideTheBuildShowAFixedName) {
  LogViewer& viewer = Viewer();
  // The scene name is drawn in a row only with this on, and the last check looks for it there.
  viewer.showScene = viewer.showTime = true;
  Engine::Debug::Log("somewhere");
  Frame();
  ASSERT_EQ(viewer.samples.size(), 1u);
  EXPECT_EQ(viewer.samples[0].loadedScene, 255) << "no build index";
  EXPECT_EQ(viewer.SceneNameOf(viewer.samples[0]), LogViewer::NoBuildScene);
  viewer.DoShow();
  Frame();
  EXPECT_NE(ImmediateGui::Get().Find(LogViewer::NoBuildScene), nullptr);
}

TEST_F(LogViewerTest, TheDebugPageButtonsCallTheHooksWithItsFields) {
  // The fixture turns this switch off, and without it the HotDo button is not drawn.
  APIs::BattleOutPut::DebugHooksEnabled = true;
  LogViewer& viewer = Viewer();
  std::vector<std::string> calls;
  // Recorders take the place of the real hooks, given in order: run a function, list functions,
  // read a field, save. The two that return text also supply what the page should show.
  viewer.hooks = {
      [&](const std::string& c, const std::string& f) { calls.push_back("fun " + c + "." + f); },
      [&](const std::string& c) {
        calls.push_back("list " + c);
        return std::string("Begin  End  ");
      },
      [&](const std::string& c, const std::string& f) {
        calls.push_back("field " + c + "." + f);
        return std::string("42");
      },
      [&] { calls.push_back("save"); },
  };
  viewer.DoShow();
  Frame();
  Click("HotDo");
  ASSERT_EQ(viewer.currentView, LogViewer::ReportView::HotDo);
  Click("战斗");
  // The preset button fills in the class name, which the later calls then carry.
  EXPECT_EQ(viewer.HotDo_ClassName, "HotUpdateScripts.Scripts.NewFight.Manager.BattleManager");
  TypeInto("##HotDo_FunName", "Begin");
  Click("执行方法");
  Click("浏览方法");
  EXPECT_EQ(Drawn("##funGroupStr").value, "Begin  End  ");
  TypeInto("##HotDo_Field", "round");
  Click("输出变量");
  EXPECT_EQ(viewer.fieldOutputStr, "42");
  // One box shows the latest result, so the field's value replaces the list of functions.
  EXPECT_EQ(Drawn("##funGroupStr").value, "42");
  Click("保存录像");
  // The exact list also shows that a click calls its hook once, though the press and the release
  // fall in different frames.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"fun HotUpdateScripts.Scripts.NewFight.Manager.BattleManager.Begin",
                                      "list HotUpdateScripts.Scripts.NewFight.Manager.BattleManager",
                                      "field HotUpdateScripts.Scripts.NewFight.Manager.BattleManager.round", "save"}));
  Click("退出");
  EXPECT_EQ(viewer.currentView, LogViewer::ReportView::Logs);
}

TEST_F(LogViewerTest, TheDebugPageReportsAHooksFailureAndStays) {
  APIs::BattleOutPut::DebugHooksEnabled = true;
  LogViewer& viewer = Viewer();  // the real hooks: no game domain is loaded here
  viewer.DoShow();
  Frame();
  Click("HotDo");
  Click("记录");
  Click("执行方法");
  EXPECT_TRUE(Printed("No game domain is loaded.")) << "the hook's own error";
  // The failure is caught within the page: the frame goes on, the view does not change and the
  // buttons are drawn again.
  EXPECT_EQ(viewer.currentView, LogViewer::ReportView::HotDo);
  EXPECT_NE(ImmediateGui::Get().Find("执行方法"), nullptr);
}

TEST_F(LogViewerTest, WithoutTheDebugSwitchThereIsNoDebugPage) {
  LogViewer& viewer = Viewer();
  viewer.DoShow();
  Frame();
  EXPECT_EQ(ImmediateGui::Get().Find("HotDo"), nullptr);
  // Sets the view directly, past the missing button; the next frame must refuse it and go back to
  // the logs.
  viewer.currentView = LogViewer::ReportView::HotDo;
  Frame();
  EXPECT_EQ(ImmediateGui::Get().Find("执行方法"), nullptr);
  EXPECT_EQ(viewer.currentView, LogViewer::ReportView::Logs);
}

TEST_F(LogViewerTest, ClosingRemovesTheRelayAndTheOverlay) {
  LogViewer& viewer = Viewer();
  viewer.DoShow();
  Frame();
  ASSERT_NE(viewer.Owner().GetComponent<LogViewerGUI>(), nullptr);
  Click("Hide logs");
  EXPECT_FALSE(viewer.show);
  EXPECT_EQ(viewer.Owner().GetComponent<LogViewerGUI>(), nullptr);
}

TEST_F(LogViewerTest, ACircleOfThePointerOpensItAndAStrokeDoesNot) {
  struct Case {
    const char* what;
    std::vector<Engine::Vector2> path;
    bool opens;
  };
  // One turn is 36 points of 10 degrees. The circle's 41 points cover 400 degrees, the arc's 19
  // just 180, and the line runs 800 units straight.
  std::vector<Engine::Vector2> circle, line, arc;
  for (int i = 0; i <= 40; ++i) {
    const float a = 2 * 3.14159265f * static_cast<float>(i) / 36;  // a little more than one turn
    circle.push_back({500 + 150 * std::cos(a), 500 + 150 * std::sin(a)});
    if (i <= 18) arc.push_back(circle.back());
    line.push_back({100 + 20.0f * static_cast<float>(i), 300});
  }
  const Case cases[] = {{"a circle", circle, true}, {"half a circle", arc, false}, {"a straight stroke", line, false}};
  for (const Case& c : cases) {
    // Each case starts with a new viewer and fresh pointer state, so no points of the previous
    // path count towards this one.
    Engine::EngineState::Reset();
    Engine::UI::ResetUiState();
    LogViewer& viewer = Viewer();
    // Pressed before the first point and held, so the whole path is one drag that ends with the
    // release.
    Engine::UI::Input::SetPrimaryButton(true);
    for (const auto& point : c.path) {
      Engine::UI::Input::SetPointerPosition(point);
      Frame();
    }
    Engine::UI::Input::SetPrimaryButton(false);
    Frame();
    EXPECT_EQ(viewer.show, c.opens) << c.what;
  }
}

TEST_F(LogViewerTest, ASecondViewerRemovesItsObject) {
  LogViewer& first = Viewer();
  auto& second = Engine::SceneObject::Create("Reporter2");
  // The id is copied first because adding the component destroys the object, and the reference
  // must not be used after that.
  const Engine::ObjectId secondId = second.Id();
  second.AddComponent<LogViewer>();
  EXPECT_EQ(Engine::Object::Find(secondId), nullptr) << "the second viewer's object is destroyed at once";
  EXPECT_TRUE(Printed("tow manager is exists delete the second"));
  Engine::Debug::Log("still captured once");
  Frame();
  // The first viewer goes on capturing and also lists the notice about the second; each line
  // appears once.
  EXPECT_EQ(Conditions(first.logs),
            (std::vector<std::string>{"tow manager is exists delete the second", "still captured once"}));
}

}  // namespace
}  // namespace Kavra::Game
