// The adaptors of the joystick, pointer, select, test and example bases: which hooks reach managed code,
// which life-cycle calls the hosted classes get, and from where.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "adaptors/example_adapters.h"
#include "adaptors/my_darg_adapter.h"
#include "adaptors/my_ipointer_adapter.h"
#include "adaptors/my_iselect_adapter.h"
#include "adaptors/my_joystick_adapter.h"
#include "adaptors/test_adapter_adapter.h"
#include "adaptors/ui_adaptor_fixture.h"
#include "bridge/adaptor_factories.h"
#include "core/log.h"
#include "core/time_mgr.h"
#include "runtime/method.h"
#include "ui/event_system.h"

namespace Kavra::Adaptors::Testing {
namespace {

using Engine::Vector2;
using Engine::UI::EventSystem;

// Shared ground for the event adaptors: it switches the core log on, so that tests can count
// logged lines, and can create, bind and wake an adaptor in one call. The log switch is global, so
// its old value is kept and put back.
class EventAdaptorTest : public UiAdaptorTest {
 protected:
  void SetUp() override {
    UiAdaptorTest::SetUp();
    openLog_ = Core::Log::OpenLog;
    Core::Log::OpenLog = true;
  }
  void TearDown() override {
    Core::Log::OpenLog = openLog_;
    // OlderFormTest installs the manual clock in TimeMgr. It is taken out here, before the base
    // class tears the engine down, so that class needs no TearDown of its own.
    Core::TimeMgr::SetClock(nullptr);
    UiAdaptorTest::TearDown();
  }
  // The adaptor the domain's registration names for `klass` (or the one named `adaptor`), on `object`, bound
  // and (unless told) woken.
  Core::IHotAdaptor& Bound(Engine::SceneObject& object, const std::string& klass, bool enabled = true, bool wake = true,
                           const char* adaptor = nullptr) {
    // The adaptor is made either from the class's registration or from the factory of the given
    // name. An unknown name leaves the pointer empty and meets the same error as a failed Make.
    std::unique_ptr<Engine::Component> made;
    if (adaptor == nullptr) {
      made = Core::AdaptorFactories::Make(*domain, Type(klass));
    } else if (const Core::AdaptorFactories::Factory* factory = Core::AdaptorFactories::Find(adaptor)) {
      made = (*factory)();
    }
    if (!made) throw std::runtime_error("no adaptor for " + klass);
    // Set before the component joins the object and is woken, so the managed Awake already sees
    // the final state; the test of disabled binding relies on this.
    made->SetEnabled(enabled);
    // The object takes ownership, and the reference stays usable as long as the component lives. A
    // component that is no IHotAdaptor throws std::bad_cast here.
    auto& hosted = dynamic_cast<Core::IHotAdaptor&>(object.AddComponent(std::move(made)));
    hosted.BindHot(domain.get(), New(klass));
    if (wake) hosted.WakeUp();
    return hosted;
  }
  size_t Traced(const Lines& lines, const std::string& line) const {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }

 private:
  bool openLog_ = false;
};

// Every event of both families on `box`: a drag that stays inside it, then a click, then the pointer leaves.
Lines Events(const Engine::SceneObject& box, const std::function<Lines()>& take) {
  // Drag and click each press, release and click on the box, so a handler sees two of each. Begin
  // and end of drag come once, the drag itself twice, and the last move leaves the box for a
  // single exit.
  const Vector2 at = Vector2(Engine::UI::UiTransformOf(box)->WorldCenter());
  EventSystem::Drag(at - Vector2(30, 0), at + Vector2(30, 0), 2);
  EventSystem::Click(at);
  EventSystem::PointerMove(at + Vector2(500, 500));
  return take();
}

// Asks the domain's registration for an adaptor for each fixture class and compares the type name
// of what comes back. Nothing is bound or woken, so this covers the choice alone. The last two
// rows are different classes that share one adaptor.
TEST_F(EventAdaptorTest, EachBaseGetsItsAdaptorFromTheRegistration) {
  const std::pair<const char*, const char*> rows[] = {
      {"Dragged", ProjectAdapter::MyDargAdapter::kAdaptorName},
      {"StickLife", ProjectAdapter::MyJoystickAdapter::kAdaptorName},
      {"PointerLife", ProjectAdapter::MyIPointerAdapter::kAdaptorName},
      {"Chooser", MyISelectAdapter::MyISelectAdapter::kAdaptorName},
      {"Tested", TestAdapterAdapter::TestAdapterAdapter::kAdaptorName},
      {"Example", ProjectAdapter::ExampleAPIAdapter::kAdaptorName},
      {"Generic", ProjectAdapter::GenericExampleAdapter1::kAdaptorName},
      {"GenericNoAwake", ProjectAdapter::GenericExampleAdapter1::kAdaptorName},
  };
  for (const auto& [klass, adaptor] : rows) {
    std::unique_ptr<Engine::Component> made =
        Core::AdaptorFactories::Make(*domain, Type(std::string("HotUpdateScripts.") + klass));
    ASSERT_NE(made, nullptr) << klass;
    EXPECT_EQ(made->TypeName(), adaptor) << klass;
  }
}

// Each row's class overrides one hook. The same events go to every box, so hooks that a class does
// not override must leave no line in the managed trace, and the overridden one must appear exactly
// as often as the row says.
TEST_F(EventAdaptorTest, AnOverrideOfOneHookReachesManagedCodeAndTheOthersRunNative) {
  struct Row {
    const char* klass;
    const char* adaptor;
    const char* hook;
    size_t times;  // how often the script of Events fires that hook
  };
  const Row rows[] = {
      {"DragOnlyDrag", ProjectAdapter::MyDargAdapter::kAdaptorName, "KOnDrag", 2},
      {"DragOnlyBeginDrag", ProjectAdapter::MyDargAdapter::kAdaptorName, "KOnBeginDrag", 1},
      {"DragOnlyEndDrag", ProjectAdapter::MyDargAdapter::kAdaptorName, "KOnEndDrag", 1},
      {"StickOnlyBeginDrag", ProjectAdapter::MyJoystickAdapter::kAdaptorName, "KOnBeginDrag", 1},
      {"StickOnlyDrag", ProjectAdapter::MyJoystickAdapter::kAdaptorName, "KOnDrag", 2},
      {"StickOnlyEndDrag", ProjectAdapter::MyJoystickAdapter::kAdaptorName, "KOnEndDrag", 1},
      {"PointerOnlyPointerDown", ProjectAdapter::MyIPointerAdapter::kAdaptorName, "KOnPointerDown", 2},
      {"PointerOnlyPointerUp", ProjectAdapter::MyIPointerAdapter::kAdaptorName, "KOnPointerUp", 2},
      {"PointerOnlyPointerExit", ProjectAdapter::MyIPointerAdapter::kAdaptorName, "KOnPointerExit", 1},
      {"PointerOnlyPointerClick", ProjectAdapter::MyIPointerAdapter::kAdaptorName, "KOnPointerClick", 2},
  };
  int at = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.klass);
    // Boxes of earlier rows are not destroyed, so each row takes its own place: x runs from -800
    // in steps of 160 up to 640 for the tenth.
    Engine::SceneObject& box = Box(row.klass, {-800.0f + 160.0f * static_cast<float>(at++), 300});
    Core::IHotAdaptor& adaptor = Bound(box, std::string("HotUpdateScripts.") + row.klass);
    EXPECT_EQ(dynamic_cast<Engine::Component&>(adaptor).TypeName(), row.adaptor);
    // Drops what binding and waking recorded, leaving only the events to compare.
    Take();
    Lines traced = Events(box, [this] { return Take(); });
    // The expected trace is the hook's name repeated: a row with "KOnDrag" and 2 expects exactly
    // two such lines.
    EXPECT_EQ(traced, Lines(row.times, row.hook)) << "only the overridden hook reaches managed code";
    EXPECT_EQ(CountLogged(Engine::LogType::Exception), 0u);
  }
}

TEST_F(EventAdaptorTest, TheHooksOfAnUnboundOrPlainAdaptorRunNativeAndThePointerBaseStillLogsEachEvent) {
  Engine::SceneObject& box = Box("Pointer");
  // Added directly and never bound, so there is no managed object and Overrides must be false. The
  // native hooks still run and log.
  auto& adapter = box.AddComponent<ProjectAdapter::MyIPointerAdapter::Adapter>();
  for (auto hook : {ProjectAdapter::MyIPointerAdapter::Hook::KOnPointerDown,
                    ProjectAdapter::MyIPointerAdapter::Hook::KOnPointerClick})
    EXPECT_FALSE(adapter.Overrides(hook));
  Events(box, [this] { return Take(); });
  for (const char* line : {"触发 OnPointerDown", "触发 OnPointerUp", "触发 OnPointerClick"})
    EXPECT_EQ(Count(line), 2u) << line;  // the drag's press and the click's
  // Only the final move away leaves the box, as the drag stays inside it.
  EXPECT_EQ(Count("触发 OnPointerExit"), 1u);
  EXPECT_EQ(CountLogged(Engine::LogType::Exception), 0u);
}

// Two wakes are covered: one adaptor is bound on an active object, the other is bound while its
// object is inactive and meets the engine's own wake on activation. Neither may log the warning of
// the base class.
TEST_F(EventAdaptorTest, APointerAdaptorLogsItsFourLinesAndNeverTheBaseWakeWarning) {
  Engine::SceneObject& box = Box("Pointer");
  Bound(box, "HotUpdateScripts.PointerOnlyPointerClick");
  Engine::SceneObject& late = Box("Late", {300, 0});
  late.SetActive(false);
  Bound(late, "HotUpdateScripts.PointerLife");
  late.SetActive(true);  // the engine's wake of the adaptor is the adaptor's own
  Frame();
  EventSystem::Click(Center(box));
  // Moves the pointer off the box to cause the exit. With one click and no drag, each of the four
  // lines appears once.
  EventSystem::PointerMove(Center(box) + Vector2(500, 500));
  for (const char* line : {"触发 OnPointerDown", "触发 OnPointerUp", "触发 OnPointerClick", "触发 OnPointerExit"})
    EXPECT_EQ(Count(line), 1u) << line;
  EXPECT_EQ(Count("\u201D触发被唤醒"), 0u);
}

// Waking a disabled adaptor still runs Awake, which records enabled=false, but OnEnable has to
// wait until the component is enabled.
TEST_F(EventAdaptorTest, AClassBoundWhileDisabledGetsOnEnableOnceWhenEnabled) {
  for (const char* prefix : {"drag", "stick", "pointer"}) {
    SCOPED_TRACE(prefix);
    // Wrapped in std::string because comparing a const char* with a literal would compare
    // addresses.
    std::string klass = std::string(prefix) == "drag"    ? "DragLife"
                        : std::string(prefix) == "stick" ? "StickLife"
                                                         : "PointerLife";
    Engine::SceneObject& box = Box(klass);
    auto& component = dynamic_cast<Engine::Component&>(Bound(box, "HotUpdateScripts." + klass, /*enabled=*/false));
    Lines woken = Take();
    EXPECT_EQ(woken, Lines{std::string(prefix) + ".awake enabled=false"});
    // Two frames pass while the component is disabled, and their lines are gathered into one trace
    // to show that time alone does not bring OnEnable.
    Lines frames = Frame();
    Lines more = Frame();
    frames.insert(frames.end(), more.begin(), more.end());
    EXPECT_EQ(Traced(frames, std::string(prefix) + ".enable"), 0u);
    component.SetEnabled(true);
    // Joins the lines recorded during SetEnabled with those of the next frame. OnEnable may come
    // in either, but the sum must be one.
    Lines enabled = Take();
    Lines after = Frame();
    enabled.insert(enabled.end(), after.begin(), after.end());
    EXPECT_EQ(Traced(enabled, std::string(prefix) + ".enable"), 1u);
    // Removes the box so that its events and lines do not mix with the next class's.
    Engine::Object::DestroyNow(&box);
  }
}

TEST_F(EventAdaptorTest, SelectEventsReachTheOverridesAndTheSelectAdaptorMakesNoLifeCycleCalls) {
  Engine::SceneObject& a = Box("A", {-200, 0});
  Engine::SceneObject& b = Box("B", {200, 0});
  // Cast to the concrete adaptor because Overrides and its Hook values are not part of
  // IHotAdaptor.
  auto& chooser = dynamic_cast<MyISelectAdapter::MyISelectAdapter::Adapter&>(Bound(a, "HotUpdateScripts.Chooser"));
  Bound(b, "HotUpdateScripts.ChooserPlain");
  EXPECT_TRUE(chooser.Overrides(MyISelectAdapter::MyISelectAdapter::Hook::KOnSelect));
  Lines trace = Frame();
  // Selecting b deselects a, which gives "select", "deselect" and, after the return to a, "select"
  // again. The class on b adds nothing to the trace.
  EventSystem::SetSelected(&a);
  EventSystem::SetSelected(&b);  // the plain class: the native hook, which does nothing
  EventSystem::SetSelected(&a);
  Lines events = Take();
  Lines frames = Frame();
  trace.insert(trace.end(), frames.begin(), frames.end());
  EXPECT_EQ(events, (Lines{"select", "deselect", "select"}));
  EXPECT_EQ(trace, Lines{}) << "no Awake, Start or Update from the select adaptor";
  EXPECT_EQ(CountLogged(Engine::LogType::Exception), 0u);

  // At this point a is still the selected object, and even so its destruction records no line.
  Engine::Object::DestroyNow(&a);
  EXPECT_EQ(Take(), Lines{}) << "and no destruction call either";
}

TEST_F(EventAdaptorTest, TheTestAdaptorKeepsTheBaseWakeLineAndForwardsNothing) {
  Engine::SceneObject& object = Box("Tested");
  Core::IHotAdaptor& adaptor = Bound(object, "HotUpdateScripts.Tested");
  EXPECT_EQ(dynamic_cast<Engine::Component&>(adaptor).TypeName(), TestAdapterAdapter::TestAdapterAdapter::kAdaptorName);
  Frame();
  Frame();
  Engine::Object::DestroyNow(&object);
  // Count looks in the engine's log, while Take returns what managed code recorded. The native
  // base logs its wake line once, and nothing comes from the managed class.
  EXPECT_EQ(Count("TestAdapter 调用 awake"), 1u);
  EXPECT_EQ(Take(), Lines{});
}

// Two classes on the same kind of adaptor: one overrides ExampleMethod and one does not. A call
// goes either to the managed override or to the native method, and the zero count shows that the
// native one does not run as well.
TEST_F(EventAdaptorTest, TheExampleMethodGoesToTheOverrideOrToTheNativeMethod) {
  auto& example =
      dynamic_cast<ProjectAdapter::ExampleAPIAdapter::Adapter&>(Bound(Box("Example"), "HotUpdateScripts.Example"));
  auto& plain =
      dynamic_cast<ProjectAdapter::ExampleAPIAdapter::Adapter&>(Bound(Box("Plain"), "HotUpdateScripts.ExamplePlain"));
  // Both adaptors were woken, but only the first class records its Awake.
  EXPECT_EQ(Take(), Lines{"example.awake"});
  example.ExampleMethod();
  EXPECT_EQ(Take(), Lines{"example.method"});
  EXPECT_EQ(Count("ExampleAPI::ExampleMethod"), 0u);
  plain.ExampleMethod();
  EXPECT_EQ(Count("ExampleAPI::ExampleMethod"), 1u);
  // One update entry for each of the two adaptors bound above.
  EXPECT_EQ(mgr->GetCounts().update, 2u) << "the example adaptor hands its calls to the dispatcher";
}

// Adds control over real time, which the older adaptors need because they wait by TimeMgr delays.
// TimeMgr is given the fixture's manual clock, so a delay comes due only when a test advances it.
class OlderFormTest : public EventAdaptorTest {
 protected:
  void SetUp() override {
    EventAdaptorTest::SetUp();
    Core::TimeMgr::SetClock(clock);
  }
  // One frame of 20 ms of game time and of real time.
  Lines Tick(double seconds = 0.02) {
    // Real time moves before the frame runs, so a delay due at the new time can finish within this
    // very Step. The Take between them drops older lines, and the result covers this frame alone.
    clock->Advance(seconds);
    Take();
    Step(static_cast<float>(seconds));
    return Take();
  }
};

// These adaptors test at intervals whether their object is active and call Awake once it is, while
// Update comes straight from the engine's frames. The two paths are independent, so an Update can
// arrive before Awake. Both generic adaptors must behave alike, so the same steps run for each.
TEST_F(OlderFormTest, TheOlderFormWakesWithinTwentyMillisecondsOfActivationAndUpdatesBeforeThat) {
  for (const char* adaptor :
       {ProjectAdapter::GenericExampleAdapter1::kAdaptorName, ProjectAdapter::GenericExampleAdapter2::kAdaptorName}) {
    SCOPED_TRACE(adaptor);
    Engine::SceneObject& object = Box("Generic");
    object.SetActive(false);
    Bound(object, "HotUpdateScripts.Generic", true, true, adaptor);
    // Three frames make 60 ms, enough for the 20 ms test to repeat while the object is inactive.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Tick(), Lines{}) << "inactive: it waits";
    EXPECT_EQ(mgr->GetCounts().update, 0u) << "no dispatcher entries";

    // The last test of the wait was at the start of the last frame: the next one is 20 ms later.
    object.SetActive(true);
    // Only 10 ms have passed since the last test, so the wait is not due yet. The second half
    // frame completes the 20 ms and brings Awake and OnEnable ahead of that frame's Update.
    EXPECT_EQ(Tick(0.01), Lines{"generic.update"}) << "the engine's frames reach Update before Awake";
    EXPECT_EQ(Tick(0.01), (Lines{"generic.awake", "generic.enable", "generic.update"}))
        << "Awake 20 ms after the last test, OnEnable at once";

    // Only the destruction line is left, since Tick has already taken the others, and the next
    // adaptor starts with an empty trace.
    Engine::Object::DestroyNow(&object);
    EXPECT_EQ(Take(), Lines{"generic.destroy"});
  }
}

// Covers three endings of the wait: a class that has no Awake, an object destroyed while it waits,
// and a purge of the domain's delays.
TEST_F(OlderFormTest, AClassWithoutAwakeNeverGetsOnEnableAndADestroyedWaitEndsQuietly) {
  Engine::SceneObject& object = Box("NoAwake");
  Bound(object, "HotUpdateScripts.GenericNoAwake", true, true, ProjectAdapter::GenericExampleAdapter2::kAdaptorName);
  Lines frames = Tick();
  // Switched off and on again because activation is when OnEnable would normally arrive; the count
  // must stay at zero all the same.
  object.SetActive(false);
  object.SetActive(true);
  Lines more = Tick();
  frames.insert(frames.end(), more.begin(), more.end());
  EXPECT_EQ(Traced(frames, "noawake.enable"), 0u);
  // One for each of the two ticks, so updates continue although Awake and OnEnable never came.
  EXPECT_EQ(Traced(frames, "noawake.update"), 2u);

  Engine::Object::DestroyNow(&object);
  Take();

  Engine::SceneObject& waiting = Box("Waiting", {300, 0});
  waiting.SetActive(false);
  Bound(waiting, "HotUpdateScripts.Generic", true, true, ProjectAdapter::GenericExampleAdapter1::kAdaptorName);
  // The inactive object's wait is the only delay pending, so the earlier object has left none
  // behind.
  EXPECT_EQ(Core::TimeMgr::PendingOnMainThread(), 1u);
  Engine::Object::DestroyNow(&waiting);
  // A delay may stay listed until it next comes due, so the pending count is read only after three
  // ticks, 60 ms against an interval of 20 ms.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Tick(), Lines{});
  EXPECT_EQ(Core::TimeMgr::PendingOnMainThread(), 0u) << "the wait ended with its object";
  EXPECT_EQ(CountLogged(Engine::LogType::Exception), 0u);

  // A hot reload drops a wait with the domain's delays.
  Engine::SceneObject& reloaded = Box("Reloaded", {-300, 0});
  reloaded.SetActive(false);
  Bound(reloaded, "HotUpdateScripts.Generic", true, true, ProjectAdapter::GenericExampleAdapter1::kAdaptorName);
  // Purge returns how many delays it dropped for the domain, here the one wait.
  EXPECT_EQ(Core::TimeMgr::Purge(domain.get()), 1u);
  reloaded.SetActive(true);
  // Only the Awake line is counted, because Update comes from the engine's frames and does not
  // depend on the wait. The object is active for 60 ms, three times the interval, so a surviving
  // wait would have shown itself.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Traced(Tick(), "generic.awake"), 0u);
}

TEST_F(EventAdaptorTest, TheExampleBasesTexts) {
  Runtime::Class& texts = Type("HotUpdateScripts.ExampleTexts");
  struct Row {
    int a;
    const char* b;
    const char* text;
  };
  // The null string and the empty one must both leave nothing after "b=", and a negative number
  // must keep its sign.
  for (const Row& row : {Row{3, "x", "a=3,b=x"}, Row{3, nullptr, "a=3,b="}, Row{-1, "", "a=-1,b="}}) {
    // FindMethod takes the name and the number of parameters. The target is empty because no
    // instance of the class is created.
    Runtime::ObjectRef text = texts.FindMethod("GTestText", 2)->Invoke({}, {row.a, row.b});
    EXPECT_EQ(text.Utf8(), row.text);
  }
  EXPECT_EQ(texts.FindMethod("GTestInt", 2)->Invoke({}, {7, 0}).Utf8(), "a=7,b=0");

  texts.FindMethod("LogTestObject", 0)->Invoke({});
  // This text goes to the log and not into a return value, so it is looked up with Count.
  EXPECT_EQ(Count("GenericExample::LogTest, and the type of T is System.Object"), 1u);

  // The method returns two parts divided by the first line break: the JSON text, then the fields
  // after reading that text back.
  const std::string json = texts.FindMethod("JsonRoundTrip", 0)->Invoke({}).Utf8();
  const std::string text = json.substr(0, json.find('\n'));
  // Members are searched for one by one, so their order in the JSON does not matter. The last one
  // checks that the quotation mark inside x"y is escaped.
  for (const char* member : {"\"a\":7", "\"d\":true", "\"e\":\"x\\\"y\""})
    EXPECT_NE(text.find(member), std::string::npos) << member << " in " << text;
  // The second part also covers the two fractional fields, 1.5 and -2.25, which are not checked in
  // the text, and shows the string with its quotation mark unescaped again.
  EXPECT_EQ(json.substr(json.find('\n') + 1), "7 1.5 -2.25 True x\"y") << "the fields read back";
}

}  // namespace
}  // namespace Kavra::Adaptors::Testing
