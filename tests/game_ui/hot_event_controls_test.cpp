// The six controls from scene files, pressed or changed through the event system, calling the fixture's
// managed methods once their class bindings have finished; the count and value checks of configured
// arguments with their texts; bad events logged and skipped while the others are wired.

#include <gtest/gtest.h>

#include "bridge/class_bind.h"
#include "engine/application.h"
#include "game/ui/hot_event_controls.h"
#include "game_ui/hot_event_world.h"
#include "ui/event_system.h"

namespace KavraTest {
namespace {

using Json = nlohmann::json;
namespace HotUI = Kavra::Zell::Runtime::UI;

// The value is text even for numbers, as stored events keep it; it is converted to the named type
// only when the event is wired.
Json Value(const char* type, const char* value) { return {{"Type", type}, {"value", value}}; }

class HotEventControls : public HotEventWorld {};

TEST_F(HotEventControls, EachControlCallsItsMethodsThroughTheEventSystemOnceTheBindingIsGone) {
  // Centre-relative places, 300 units apart for widgets 100 wide, so a click lands on one control
  // only. Screen() turns ok into (960 - 600, 540 + 300) = (360, 840).
  const Engine::Vector2 ok{-600, 300}, toggle{-300, 300}, slider{0, 300}, trigger{300, 300}, field{600, 300};
  Json pick = Event("host", "Pick", Json::array({Value("System.Int32", "5"), Value("System.String", "abc")}));
  LoadScene(
      "Menu",
      Json::array({Canvas(Json::array(
          {Host("Host", "host"),
           Widget("Ok", ok,
                  {{{"type", "Kavra.Zell.Runtime.UI.Button"},
                    {"settings", {{"hotEvents", {pick, Event("host", "Press")}}}}}}),
           Widget(
               "Sound", toggle,
               {{{"type", "Kavra.Zell.Runtime.UI.Toggle"}, {"settings", {{"hotEvents", {Event("host", "Switch")}}}}}}),
           Widget("Volume", slider,
                  {{{"type", "Kavra.Zell.Runtime.UI.Slider"},
                    {"settings", {{"minValue", 0}, {"maxValue", 10}, {"hotEvents", {Event("host", "Slide")}}}}}}),
           Widget("Area", trigger,
                  {{{"type", "Kavra.Zell.Runtime.UI.EventTrigger"},
                    {"settings", {{"PointerClickEvents", {Event("host", "Press")}}}}}}),
           Widget("Name", field,
                  {{{"type", "Kavra.Zell.Runtime.UI.InputField"},
                    {"settings",
                     {{"hotOnValueChanged", {Event("host", "Typed")}}, {"hotOnEndEdit", {Event("host", "Ended")}}}}}}),
           Widget("Quality", {0, -300},
                  {{{"type", "Kavra.Zell.Runtime.UI.Dropdown"},
                    {"settings",
                     {{"options", {"low", "mid", "high"}},
                      {"hotEvents", {Event("host", "Choose"), Event("host", "Count")}}}}}})}))}));
  StartBinding();
  ASSERT_NE(Object("Canvas/Host").GetComponent<Kavra::Core::ClassBind>(), nullptr);
  // Clicked directly, without a frame in between, because stepping the world would let the binding
  // finish and the control wire itself.
  Object("Canvas/Ok").GetComponent<HotUI::Button>()->Click();
  EXPECT_EQ(Calls(), "") << "nothing is wired while the class binding still exists";

  // These frames let the class binding finish and remove itself, and then let the controls notice
  // that and wire their events.
  Steps(3);
  EXPECT_EQ(Object("Canvas/Host").GetComponent<Kavra::Core::ClassBind>(), nullptr);
  Click(Screen(ok));
  Click(Screen(ok));
  // Calls() empties the record as it reads, so each expectation sees only what happened since the
  // previous one. Within a click the events run in their configured order, Pick before Press.
  EXPECT_EQ(Calls(), "Pick 5 abc new|Press|Pick 5 abc same|Press") << "the same argument array on every click";

  // The toggle starts off, so the first click reports True and the second False.
  Click(Screen(toggle));
  Click(Screen(toggle));
  EXPECT_EQ(Calls(), "Switch True|Switch False");

  // A press at three quarters of the slider's width.
  Engine::UI::Input::SetPointerPosition(Screen({slider.x + 25, slider.y}));
  // The widget is 100 wide around its centre, so 25 to the right of it is 75 of 100 from the left
  // edge. On the range 0 to 10 that gives 7.5. The release at the same point must not add a second
  // call.
  Engine::UI::Input::SetPrimaryButton(true);
  world.Step();
  Engine::UI::Input::SetPrimaryButton(false);
  world.Step();
  EXPECT_EQ(Calls(), "Slide 7.5");

  Click(Screen(trigger));
  EXPECT_EQ(Calls(), "Press");
  const auto& entries = Object("Canvas/Area").GetComponent<HotUI::EventTrigger>()->Entries();
  ASSERT_EQ(entries.size(), 1u) << "only the configured kind gets an entry";
  EXPECT_EQ(entries[0]->kind, Engine::UI::EventKind::PointerClick);

  // The click gives the field the focus, which the typing below relies on.
  Click(Screen(field));
  auto* input = Object("Canvas/Name").GetComponent<HotUI::InputField>();
  ASSERT_TRUE(input->IsFocused());
  // Each character raises its own change event with the text so far, hence "h" and then "hi"; the
  // end-edit event comes only with Submit.
  input->Type("hi");
  Engine::UI::EventSystem::Submit();
  EXPECT_EQ(Calls(), "Typed h|Typed hi|Ended hi");

  // Setting the value from code raises the event too, with the option's index: 2 is "high".
  Object("Canvas/Quality").GetComponent<HotUI::Dropdown>()->SetValue(2);
  EXPECT_EQ(Calls(), "Choose 2|Count 2") << "two events on one binding, both on its first instance";
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(world.Errors().empty()) << world.Errors().front();
}

TEST_F(HotEventControls, ConfiguredArgumentsAreCheckedWithTheirTexts) {
  // One event for each way an argument list can be right or wrong. In Feel the name and the number
  // disagree on purpose: the number 3 wins and gives Angry, not Calm. Shape reports the middle
  // components 2 and 0.25, and its last number does not fit into 32 bits, so a narrowed value
  // would show.
  Json events = Json::array({
      Event("host", "Pick",
            Json::array({Value("System.Int32", "5"), Value("System.String", "abc"), Value("System.Int32", "9")})),
      Event("host", "Pick", Json::array({Value("System.Int32", "1")})),
      Event("host", "Count", Json::array({Value("System.Int32", "many")})),
      Event("host", "Feel", Json::array({{{"enumVal", "Calm"}, {"enumActualVal", 3}}})),
      Event("host", "Place", Json::array({{{"obj", {{"id", "host"}}}}})),
      Event("host", "Shape",
            Json::array({{{"v3", {1, 2, 3}}}, {{"c", {0.5, 0.25, 1}}}, Value("System.Int64", "9000000000")})),
      Event("host", "Vanished", Json::array({Value("System.Int32", "1")})),
      Event("host", "Press"),
  });
  LoadScene(
      "Checks",
      Json::array({Canvas(Json::array({Host("Host", "host"), Widget("Bad", {0, 0},
                                                                    {{{"type", "Kavra.Zell.Runtime.UI.Button"},
                                                                      {"settings", {{"hotEvents", events}}}}})}))}));
  StartBinding();
  Steps(3);
  Click(Screen({0, 0}));
  EXPECT_EQ(Calls(), "Pick 5 abc new|Count 0|Feel Angry|Place Host|Shape 2 0.25 9000000000|Press")
      << "extra entries are ignored; a short list and a missing method leave only their own event unwired";

  // With three entries for two parameters the first two are used and the call goes out; with one
  // entry the event is not wired at all.
  EXPECT_EQ(world.Count("Pick的参数共2个，面板下配置了3个，将忽略多出来的参数"), 1);
  EXPECT_EQ(world.Count("Pick的参数共2个，面板下仅配置了1个，可能会出错"), 1);
  // The single bad text "many" gives two messages, one for the failed conversion and one because
  // null is not a System.Int32. The event is wired all the same, and the null arrives in the int
  // parameter as 0.
  EXPECT_EQ(world.Count("对Bad的Button添加Count方法出错：该方法配置的count参数有问题，自动将该参数赋值为null"), 1);
  EXPECT_EQ(world.Count("对Bad的Button添加Count方法出错：该方法配置的count参数有问题，应该是System."
                        "Int32，配置的值是null，自动将参数赋值为null"),
            1);
  EXPECT_GE(world.Count("Vanished"), 1) << "the missing method is logged";
  EXPECT_EQ(world.Count("Feel"), 0) << "an enumeration parameter is not type-checked";
}

// The same bad argument as in the test above, but the messages must name PointerDown where those
// of a button name Button.
TEST_F(HotEventControls, AnEventTriggerNamesTheEventKindInItsMessages) {
  Json events = Json::array({Event("host", "Count", Json::array({Value("System.Int32", "x")}))});
  LoadScene("Trigger", Json::array({Canvas(Json::array(
                           {Host("Host", "host"), Widget("Pad", {0, 0},
                                                         {{{"type", "Kavra.Zell.Runtime.UI.EventTrigger"},
                                                           {"settings", {{"PointerDownEvents", events}}}}})}))}));
  StartBinding();
  Steps(3);
  // Click sends a press and a release, and only the press has an event, so Count is called once.
  Click(Screen({0, 0}));
  EXPECT_EQ(Calls(), "Count 0");
  EXPECT_EQ(world.Count("对Pad的PointerDown添加Count方法出错：该方法配置的count参数有问题，自动将该参数赋值为null"), 1);
  EXPECT_EQ(world.Count("对Pad的PointerDown添加Count方法出错：该方法配置的count参数有问题，应该是System."
                        "Int32，配置的值是null，自动将参数赋值为null"),
            1);
}

TEST_F(HotEventControls, EventsThatNameNothingAreSkippedSilently) {
  // The first three events each lack one thing: a class, an instance of the class on the host
  // (which binds only Menu), and a method name. Only the last is complete. The null arguments make
  // Event() leave out complexParameters.
  Json events =
      Json::array({Event("host", "Press", nullptr, ""), Event("host", "Press", nullptr, "HotUpdateScripts.Ui.Other"),
                   Event("host", ""), Event("host", "Press")});
  events[0]["className"] = "";
  LoadScene(
      "Quiet",
      Json::array({Canvas(Json::array({Host("Host", "host"), Widget("Ok", {0, 0},
                                                                    {{{"type", "Kavra.Zell.Runtime.UI.Button"},
                                                                      {"settings", {{"hotEvents", events}}}}})}))}));
  StartBinding();
  Steps(3);
  auto* button = Object("Canvas/Ok").GetComponent<HotUI::Button>();
  // Counting the listeners before the click shows that the other events were never attached, which
  // the call record alone could not prove.
  EXPECT_EQ(button->OnClick().Count(), 1u)
      << "an empty class, a class with no instance there and an empty method are not wired";
  Click(Screen({0, 0}));
  EXPECT_EQ(Calls(), "Press");
  EXPECT_TRUE(world.Errors().empty()) << world.Errors().front();
}

TEST_F(HotEventControls, AnEventWhoseBindingIsNeverProcessedWaitsAndTheWakeOutsidePlayChangesNothing) {
  Json waiting = Json::array({Event("host", "Press")});
  LoadScene(
      "Waiting",
      Json::array({Canvas(Json::array({Host("Host", "host"), Widget("Ok", {0, 0},
                                                                    {{{"type", "Kavra.Zell.Runtime.UI.Button"},
                                                                      {"settings", {{"hotEvents", waiting}}}}})}))}));
  // StartBinding is left out here, so the ClassBind is never processed and the button keeps
  // waiting however many frames pass.
  Steps(20);  // no binding manager: the binding stays
  EXPECT_EQ(Object("Canvas/Ok").GetComponent<HotUI::Button>()->OnClick().Count(), 0u);

  // Play must be off before AddComponent, so that the new button wakes outside play. Its event is
  // complete apart from the binding, and still nothing gets attached.
  Engine::Application::SetPlaying(false);
  Engine::SceneObject& idle = Engine::SceneObject::Create("Idle");
  auto& button = idle.AddComponent<HotUI::Button>();
  button.hotEvents.emplace_back().className = "HotUpdateScripts.Ui.Menu";
  button.hotEvents.back().methodName = "Press";
  button.hotEvents.back().sceneObject = &Object("Canvas/Host");
  Steps(3);
  EXPECT_EQ(button.OnClick().Count(), 0u);
}

}  // namespace
}  // namespace KavraTest
