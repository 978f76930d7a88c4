// The extension-point bases and the drag adaptor: interface events reach the hooks, managed overrides take
// them over, the native hooks run otherwise.

#include <gtest/gtest.h>

#include <string>

#include "adaptors/my_darg_adapter.h"
#include "adaptors/my_guide_out_mask.h"
#include "adaptors/my_ipointer.h"
#include "adaptors/my_iselect.h"
#include "adaptors/my_joystick.h"
#include "adaptors/ui_adaptor_fixture.h"
#include "bridge/adaptor_factories.h"
#include "bridge/hot_component_adapter.h"
#include "core/log.h"
#include "ui/event_system.h"
#include "ui/ui_transform.h"

namespace Kavra::Adaptors::Testing {
namespace {

using Engine::Vector2;
using Engine::UI::PointerEventData;
using DragAdapter = ProjectAdapter::MyDargAdapter::Adapter;
using Hook = ProjectAdapter::MyDargAdapter::Hook;

using ExtensionPointTest = UiAdaptorTest;

// Make returns whatever adaptor is registered for the managed class, so the dynamic type of the
// result is the only evidence of the choice. Nothing is bound or woken here; the two casts alone
// decide the test.
TEST_F(ExtensionPointTest, AManagedClassDerivingFromMyDargGetsTheDragAdaptor) {
  auto drag = Core::AdaptorFactories::Make(*domain, Type("HotUpdateScripts.Dragged"));
  EXPECT_NE(dynamic_cast<DragAdapter*>(drag.get()), nullptr);
  auto component = Core::AdaptorFactories::Make(*domain, Type("HotUpdateScripts.Traced"));
  EXPECT_NE(dynamic_cast<Core::HotComponentAdapter::Adaptor*>(component.get()), nullptr);
}

TEST_F(ExtensionPointTest, DragEventsReachTheManagedOverridesOnceEach) {
  Engine::SceneObject& box = Box("Handle");
  DragAdapter& adapter = Host<DragAdapter>(box, "HotUpdateScripts.Dragged");
  EXPECT_TRUE(adapter.Overrides(Hook::KOnDrag));
  EXPECT_TRUE(adapter.Overrides(Hook::KOnBeginDrag));
  EXPECT_FALSE(adapter.Overrides(Hook::KOnEndDrag));
  // Hosting may already have traced lines; dropping them here leaves only the drag's own lines for
  // the comparison below.
  Take();

  const Vector2 from = Center(box);
  // The move of 80 along x is split into 4 steps, so each drag event carries a delta of 20.
  Engine::UI::EventSystem::Drag(from, from + Vector2(80, 0), 4);
  // Each override runs once per event; the drag override's call of its base hook ends in the facade.
  Lines expected{"begin"};
  // With i running from 1 to 4 the expected x values are from.x + 20, + 40, + 60 and + 80, while y
  // stays put. No line for the end of the drag is listed because the class does not override that
  // hook, as checked above.
  for (int i = 1; i <= 4; ++i)
    expected.push_back("drag " + std::to_string(static_cast<int>(from.x) + 20 * i) + "," +
                       std::to_string(static_cast<int>(from.y)) + " delta 20");
  EXPECT_EQ(Take(), expected);
}

// The adaptors are called directly with hand-made events instead of through the event system, so
// the used mark can be read back from the very object that was passed in.
TEST_F(ExtensionPointTest, AManagedHookThatUsesTheEventMarksTheNativeEventUsed) {
  DragAdapter& overriding = Host<DragAdapter>(Box("Using"), "HotUpdateScripts.Dragged");
  DragAdapter& plain = Host<DragAdapter>(Box("NotUsing", {300, 0}), "HotUpdateScripts.DragNothing");
  PointerEventData first, second;
  overriding.OnBeginDrag(first);
  plain.OnBeginDrag(second);
  EXPECT_TRUE(first.Used());
  EXPECT_FALSE(second.Used());
  // The same adaptor has just had its first event marked used by the begin hook. Passing it a
  // different, unused event shows that the earlier mark does not leak into the next call.
  overriding.OnDrag(second);
  EXPECT_FALSE(second.Used()) << "the twin is refilled for each event";
}

TEST_F(ExtensionPointTest, AClassWithoutOverridesGetsTheNativeHooks) {
  Engine::SceneObject& box = Box("Plain");
  DragAdapter& adapter = Host<DragAdapter>(box, "HotUpdateScripts.DragNothing");
  // The answer must be no for all three hooks; otherwise the empty trace below could not be put
  // down to the native hooks having run.
  for (Hook hook : {Hook::KOnDrag, Hook::KOnBeginDrag, Hook::KOnEndDrag}) EXPECT_FALSE(adapter.Overrides(hook));
  const Vector2 from = Center(box);
  Engine::UI::EventSystem::Drag(from, from + Vector2(80, 0), 2);
  EXPECT_EQ(Take(), Lines{});
  // The two counts are added, so a single zero rules out both exceptions and errors during the
  // drag.
  EXPECT_EQ(CountLogged(Engine::LogType::Exception) + CountLogged(Engine::LogType::Error), 0u);
  EXPECT_EQ(Engine::UI::EventSystem::Pointer().pointerDrag.Get(), nullptr) << "the drag ended normally";

  // Unbound, the native hooks run too.
  DragAdapter& unbound = Box("Unbound", {300, 0}).AddComponent<DragAdapter>();
  EXPECT_FALSE(unbound.Overrides(Hook::KOnDrag));
  Engine::UI::EventSystem::Drag(Center(unbound.Owner()), Center(unbound.Owner()) + Vector2(0, 40), 2);
  EXPECT_EQ(CountLogged(Engine::LogType::Exception), 0u);
}

TEST_F(ExtensionPointTest, TheDragAdaptorWakesWithTheDispatcherGatedByTheManagedObject) {
  Engine::SceneObject& box = Box("Life");
  Host<DragAdapter>(box, "HotUpdateScripts.DragNothing");
  Frame();
  Frame();
  // A life-cycle wake-up is spread over frames, so two frames pass before the update entry is
  // counted. The count stays at one entry for the one adaptor.
  EXPECT_EQ(mgr->GetCounts().update, 1u);
  box.SetActive(false);
  // Deactivating the object only holds back the calls; the entry itself stays registered, so the
  // count is still 1. Only destroying the object brings it to 0.
  EXPECT_EQ(mgr->GetCounts().update, 1u);
  Engine::Object::DestroyNow(&box);
  EXPECT_EQ(mgr->GetCounts().update, 0u);
}

// Native subclasses: each event goes to its hook through the virtual slot.
struct CountingPointer : MyIPointer {
  // The overrides count and do not call the base hook, so any log line seen in the tests comes
  // from the event method that calls the hook, not from the hook.
  int downs = 0, ups = 0, clicks = 0;
  void KOnPointerDown(PointerEventData&) override { ++downs; }
  void KOnPointerUp(PointerEventData&) override { ++ups; }
  void KOnPointerClick(PointerEventData&) override { ++clicks; }
};
// Three separate counters let a test tell a drag's single begin and end from its repeated middle
// steps.
struct CountingJoystick : MyJoystick {
  int begins = 0, drags = 0, ends = 0;
  void KOnBeginDrag(PointerEventData&) override { ++begins; }
  void KOnDrag(PointerEventData&) override { ++drags; }
  void KOnEndDrag(PointerEventData&) override { ++ends; }
};
struct CountingSelect : MyISelect {
  int selects = 0, deselects = 0;
  void KOnSelect(Engine::UI::BaseEventData&) override { ++selects; }
  void KOnDeselect(Engine::UI::BaseEventData&) override { ++deselects; }
};
// Accepting every point is the opposite of the plain mask's answer, so the two can be compared
// under the same click.
struct AcceptingMask : MyGuideOutMask {
  bool KIsRaycastLocationValid(Vector2, const Engine::Component*) override { return true; }
};
// It is a bare click handler without a graphic of its own. It counts only when the object it sits
// on receives the click, which makes it a marker for where an event ended up.
struct ClickCounter : Engine::Component, Engine::UI::PointerClickHandler {
  int clicks = 0;
  void OnPointerClick(PointerEventData&) override { ++clicks; }
};

TEST_F(ExtensionPointTest, ThePointerBaseLogsEachEventBeforeItsHook) {
  // OpenLog is a static switch shared with other code, so its value is kept here and put back
  // after the clicks. The checks in between are EXPECTs, which do not leave the function, so the
  // restoring line is still reached when one fails.
  const bool openLog = Core::Log::OpenLog;
  Core::Log::OpenLog = false;
  // This pointer is added with the switch off and the loud one with it on. The single expected
  // warning must therefore come from the second; a count of 2 would mean that the switch is
  // ignored.
  Engine::SceneObject& quiet = Box("Quiet", {-200, 0});
  CountingPointer& pointer = quiet.AddComponent<CountingPointer>();
  Core::Log::OpenLog = true;
  Box("Loud", {200, 0}).AddComponent<MyIPointer>();
  EXPECT_EQ(Count("\u201D触发被唤醒"), 1u) << "the wake-up warning only while the log switch is on";

  Core::Log::OpenLog = false;  // the event lines are written whatever the switches say
  // Two clicks should give two down, two up and two click lines, and the same numbers in the hook
  // counters. Comparing both shows that logging and dispatch go together for each event.
  Engine::UI::EventSystem::Click(Center(quiet));
  Engine::UI::EventSystem::Click(Center(quiet));
  Core::Log::OpenLog = openLog;
  EXPECT_EQ(Count("触发 OnPointerDown"), 2u);
  EXPECT_EQ(Count("触发 OnPointerUp"), 2u);
  EXPECT_EQ(Count("触发 OnPointerClick"), 2u);
  EXPECT_EQ(pointer.downs, 2);
  EXPECT_EQ(pointer.ups, 2);
  EXPECT_EQ(pointer.clicks, 2);
  // The first move puts the pointer over the box and the second takes it 500 away on both axes, so
  // exactly one exit is logged.
  Engine::UI::EventSystem::PointerMove(Center(quiet));
  Engine::UI::EventSystem::PointerMove(Center(quiet) + Vector2(500, 500));
  EXPECT_EQ(Count("触发 OnPointerExit"), 1u);
}

TEST_F(ExtensionPointTest, TheJoystickAndSelectBasesDispatchToTheirHooks) {
  Engine::SceneObject& stick = Box("Stick");
  CountingJoystick& joystick = stick.AddComponent<CountingJoystick>();
  // A move of 60 in 3 steps gives one begin, three drags and one end.
  Engine::UI::EventSystem::Drag(Center(stick), Center(stick) + Vector2(60, 0), 3);
  EXPECT_EQ(joystick.begins, 1);
  EXPECT_EQ(joystick.drags, 3);
  EXPECT_EQ(joystick.ends, 1);

  Engine::SceneObject& a = Box("A", {-200, 0});
  Engine::SceneObject& b = Box("B", {200, 0});
  CountingSelect& selectA = a.AddComponent<CountingSelect>();
  b.AddComponent<CountingSelect>();
  // Selecting the second object has to deselect the first. The first therefore ends with one
  // select and one deselect, and its select count does not rise again when the selection moves on.
  Engine::UI::EventSystem::SetSelected(&a);
  Engine::UI::EventSystem::SetSelected(&b);
  EXPECT_EQ(selectA.selects, 1);
  EXPECT_EQ(selectA.deselects, 1);
}

TEST_F(ExtensionPointTest, APlainGuideMaskRefusesRaycastsSoEventsPassThrough) {
  Engine::SceneObject& behind = Box("Behind");
  ClickCounter& counter = behind.AddComponent<ClickCounter>();
  Engine::SceneObject& mask = Engine::UI::CreateUiObject("Mask", &canvas->GetTransform());
  // The size of 400 by 400 makes the mask cover the point clicked below. If it did not, the click
  // would reach the box behind whatever the mask answered.
  Engine::UI::UiTransformOf(mask)->SetSizeDelta({400, 400});
  MyGuideOutMask& guide = mask.AddComponent<MyGuideOutMask>();
  // A handler on the mask itself is needed to prove the point: if the mask took the click, this
  // counter would rise and the one behind would stay at 0.
  ClickCounter& maskCounter = mask.AddComponent<ClickCounter>();

  EXPECT_FALSE(guide.HitTest(Center(behind)));
  Engine::UI::EventSystem::Click(Center(behind));
  EXPECT_EQ(counter.clicks, 1);
  EXPECT_EQ(maskCounter.clicks, 0);

  // A mask whose hook accepts takes the clicks itself.
  Engine::SceneObject& accepting = Engine::UI::CreateUiObject("Accepting", &canvas->GetTransform());
  Engine::UI::UiTransformOf(accepting)->SetSizeDelta({400, 400});
  accepting.AddComponent<AcceptingMask>();
  ClickCounter& acceptingCounter = accepting.AddComponent<ClickCounter>();
  // The click lands on the same point as before. The counter behind staying at 1 shows that the
  // accepting mask stopped it, rather than both objects receiving it.
  Engine::UI::EventSystem::Click(Center(behind));
  EXPECT_EQ(acceptingCounter.clicks, 1);
  EXPECT_EQ(counter.clicks, 1);
}

}  // namespace
}  // namespace Kavra::Adaptors::Testing
