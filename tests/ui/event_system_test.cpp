/*
 * Sends simulated pointer, selection and navigation input through the event system and checks who
 * receives it. A pointer call finds the topmost graphic at a screen point, and the resulting
 * events go to that object or to one further up its hierarchy, through handler interfaces and by
 * name. Recorders log deliveries to the list behind Events(), which is compared as whole sequences
 * because order matters as much as content. EventSystem keeps the pointer, the press and the
 * selection between calls, so the steps within a test build on one another.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/exception.h"
#include "event_recorders.h"
#include "ui/button.h"
#include "ui/event_dispatch.h"
#include "ui/event_system.h"
#include "ui/event_trigger.h"
#include "ui/image.h"
#include "ui/input_field.h"
#include "ui/raycast_filter.h"
#include "ui/raycaster.h"
#include "ui/text.h"

namespace Engine::UI::Testing {
namespace {

using EventSystemTest = UiTest;
using Strings = std::vector<std::string>;

// A hole: refuses points within `radius` of `centre`, so what lies beneath is hit there.
class HoleFilter : public Component, public RaycastFilter {
 public:
  HoleFilter(Vector2 centre, float radius) : centre(centre), radius(radius) {}
  Vector2 centre;
  float radius;
  int asked = 0;
  // Returning false lets the point through the graphic. A point exactly radius away still belongs
  // to the hole, since only a larger distance passes.
  bool IsRaycastLocationValid(Vector2 p, const Component*) override {
    ++asked;
    return Vector2::Distance(p, centre) > radius;
  }
};

SceneObject& MakeImageBox(std::string name, SceneObject& parent, Vector2 offset, Vector2 size) {
  SceneObject& o = CreateUiObject(std::move(name), &parent.GetTransform());
  UiTransformOf(o)->SetSizeDelta(size);
  UiTransformOf(o)->SetAnchoredPosition(offset);
  o.AddComponent<Image>();
  return o;
}

// The separator matters in the prefix: "h." picks handler entries and "n:" named ones, while a
// bare "off" takes in both "off." and "offn:".
Strings Only(const std::string& prefix) { return Engine::Testing::EventsWith(prefix); }

TEST_F(EventSystemTest, DragSequenceReachesHandlersAndNamedMessages) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& handle = MakeImageBox("Handle", canvas, {-100, 0}, {40, 40});
  HandlerRecorder& h = handle.AddComponent<HandlerRecorder>("h");
  NamedRecorder& named = handle.AddComponent<NamedRecorder>("n");
  SceneObject& target = MakeImageBox("Target", canvas, {100, 0}, {40, 40});
  target.AddComponent<HandlerRecorder>("t");

  const Vector2 from = CenterOf(handle), to = CenterOf(target);
  // From -100 to 100 in four moves, the pointer stops at offsets -50, 0, 50 and 100. The handle
  // reaches only to -80, so its exit precedes the begin, and the target spans 80 to 120, so it is
  // entered on the last move.
  EventSystem::Drag(from, to, 4);  // moves of 50 px: the first leaves the handle

  EXPECT_EQ(Only("h."), (Strings{"h.enter", "h.down", "h.init", "h.exit", "h.begin", "h.drag", "h.drag", "h.drag",
                                 "h.drag", "h.up", "h.end"}))
      << "released over another object: no click";
  EXPECT_EQ(Only("t."), (Strings{"t.enter", "t.drop"}));
  EXPECT_EQ(Only("n:"),
            (Strings{"n:OnPointerEnter", "n:OnPointerDown", "n:OnInitializePotentialDrag", "n:OnPointerExit",
                     "n:OnBeginDrag", "n:OnDrag", "n:OnDrag", "n:OnDrag", "n:OnDrag", "n:OnPointerUp", "n:OnEndDrag"}))
      << "the same events by name, to the same object";
  EXPECT_EQ(Only("t.").front(), "t.enter");
  ASSERT_EQ(h.drags.size(), 4u);
  for (size_t i = 0; i < h.drags.size(); ++i) {
    SCOPED_TRACE(i);
    // The first drag event already carries the first move: i = 0 gives from + 50, and i = 3 gives
    // from + 200, which is the end point.
    EXPECT_EQ(h.drags[i].position, from + Vector2(50.0f * static_cast<float>(i + 1), 0));
    EXPECT_EQ(h.drags[i].delta, Vector2(50, 0));
    EXPECT_EQ(h.drags[i].pressPosition, from);
    EXPECT_EQ(h.drags[i].pointerDrag.Get(), &handle);
    EXPECT_TRUE(h.drags[i].dragging);
  }
  EXPECT_EQ(h.drags.back().pointerCurrentRaycast.object.Get(), &target);
  EXPECT_EQ(named.positions.back(), to);
  EXPECT_FALSE(EventSystem::IsPointerPressed());
  EXPECT_EQ(EventSystem::Pointer().pointerDrag.Get(), nullptr);
}

TEST_F(EventSystemTest, SmallMovesStayAClickAndDraggingOnTheSameObjectStillClicks) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& box = MakeImageBox("Box", canvas, {}, {200, 200});
  box.AddComponent<HandlerRecorder>("b");
  const Vector2 c = CenterOf(box);

  // The distance is the square root of 72, about 8.5 px, so no drag starts and the release counts
  // as a click.
  EventSystem::Drag(c, c + Vector2(6, 6), 3);  // under the 10 px threshold
  EXPECT_EQ(Only("b."), (Strings{"b.enter", "b.down", "b.init", "b.up", "b.click"}));

  Events().clear();
  // Two moves of 30 px stay within the box, which reaches 100 px from its centre. No enter is
  // logged as the pointer is over the box already, and the box is both the dragged object and the
  // drop target.
  EventSystem::Drag(c, c + Vector2(60, 0), 2);
  EXPECT_EQ(Only("b."),
            (Strings{"b.down", "b.init", "b.begin", "b.drag", "b.drag", "b.up", "b.click", "b.drop", "b.end"}));
}

TEST_F(EventSystemTest, ObjectsAnsweringOnlyByNameCanBeDragged) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& named = MakeImageBox("Named", canvas, {-200, 0}, {40, 40});
  // Answering true to OnBeginDrag is what lets the drag go on; the recorder below declines it and
  // gets no OnDrag.
  named.AddComponent<NamedRecorder>("n", std::set<std::string, std::less<>>{"OnBeginDrag", "OnDrag", "OnEndDrag"});
  SceneObject& mute = MakeImageBox("Mute", canvas, {200, 0}, {40, 40});
  mute.AddComponent<NamedRecorder>("m");

  EventSystem::Drag(CenterOf(named), CenterOf(named) + Vector2(0, 100), 2);
  // OnInitializePotentialDrag is absent here, though an object that also has the handler interface
  // gets it by name too, as in the first drag test.
  EXPECT_EQ(Only("n:"), (Strings{"n:OnPointerEnter", "n:OnPointerDown", "n:OnPointerExit", "n:OnBeginDrag", "n:OnDrag",
                                 "n:OnDrag", "n:OnPointerUp", "n:OnEndDrag"}));
  EventSystem::Drag(CenterOf(mute), CenterOf(mute) + Vector2(0, 100), 2);
  EXPECT_EQ(Only("m:"),
            (Strings{"m:OnPointerEnter", "m:OnPointerDown", "m:OnPointerExit", "m:OnBeginDrag", "m:OnPointerUp"}))
      << "nobody answered \"begin drag\": asked once, then no drag";
}

TEST_F(EventSystemTest, ClicksBubbleToTheButtonAndNeedTheReleaseOverIt) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeImageBox("Button", canvas, {}, {200, 60});
  Button& button = o.AddComponent<Button>();
  SceneObject& label = CreateUiObject("Text", &o.GetTransform());
  label.AddComponent<Text>().SetText("Press");
  UiTransformOf(label)->SetSizeDelta({100, 30});
  MakeImageBox("Elsewhere", canvas, {0, 300}, {100, 100});
  int clicks = 0;
  button.OnClick().Add([&] { ++clicks; });

  EventSystem::Click(CenterOf(label));  // the label is hit; the button up its hierarchy takes the click
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(EventSystem::Selected(), &o) << "a press selects the control";

  EventSystem::PointerDown(CenterOf(o));
  EXPECT_EQ(button.CurrentState(), Selectable::State::Pressed);
  EventSystem::PointerUp(CenterOf(o) + Vector2(0, 300));  // released over another object
  EXPECT_EQ(clicks, 1);

  EventSystem::PointerDown(CenterOf(o), PointerButton::Right);
  EventSystem::PointerUp(CenterOf(o));
  EXPECT_EQ(clicks, 1) << "only the primary button clicks";
}

TEST_F(EventSystemTest, DraggingAwayFromAPressedButtonCancelsItsClick) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& list = MakeImageBox("List", canvas, {}, {400, 400});
  list.AddComponent<HandlerRecorder>("list");  // a scroll area: it takes drags
  SceneObject& item = MakeImageBox("Item", list, {}, {300, 60});
  Button& button = item.AddComponent<Button>();
  int clicks = 0;
  button.OnClick().Add([&] { ++clicks; });

  // Two moves of 10 px: the first reaches the threshold exactly, which is enough to begin. The
  // pointer stays inside the item, which extends 30 px from its centre, so it is the start of the
  // drag that cancels the click, not the place of the release.
  EventSystem::Drag(CenterOf(item), CenterOf(item) + Vector2(0, 20), 2);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button.CurrentState(), Selectable::State::Selected) << "it got its pointer up when the drag began";
  // The list gets no down, up or click: the press belongs to the button further down the
  // hierarchy. The drag finds no handler on the item and climbs to the list.
  EXPECT_EQ(Only("list."),
            (Strings{"list.enter", "list.init", "list.begin", "list.drag", "list.drag", "list.drop", "list.end"}));
}

TEST_F(EventSystemTest, RaycastFiltersDecideWhereGraphicsCanBeHit) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeImageBox("Button", canvas, {}, {100, 100});
  Button& button = o.AddComponent<Button>();
  int clicks = 0;
  button.OnClick().Add([&] { ++clicks; });
  // A container with a cut-out over the button; its full-screen child lies on top of the button.
  SceneObject& mask = CreateUiObject("Mask", &canvas.GetTransform());
  HoleFilter& hole = mask.AddComponent<HoleFilter>(CenterOf(o), 30.0f);
  SceneObject& cover = MakeImageBox("Cover", mask, {}, {1920, 1080});

  // The first point is 20 px from the centre, inside the hole of radius 30. The second is about 57
  // px away and outside it, yet still within the button's half size of 50, so there the cover
  // alone keeps the button from being hit.
  const Vector2 inHole = CenterOf(o) + Vector2(20, 0), outside = CenterOf(o) + Vector2(40, 40);
  EXPECT_EQ(Raycaster::Raycast(inHole).object.Get(), &o) << "the parent's filter lets the point through the cover";
  EXPECT_EQ(Raycaster::Raycast(outside).object.Get(), &cover);
  EXPECT_GT(hole.asked, 0);
  EventSystem::Click(inHole);
  EventSystem::Click(outside);
  EXPECT_EQ(clicks, 1);

  hole.SetEnabled(false);
  EXPECT_EQ(Raycaster::Raycast(inHole).object.Get(), &cover) << "a disabled filter is not asked";
  cover.GetComponent<Image>()->SetRaycastTarget(false);
  EXPECT_EQ(Raycaster::Raycast(outside).object.Get(), &o) << "a graphic that is no raycast target never blocks";
}

TEST_F(EventSystemTest, HitOrderFollowsCanvasSortingThenHierarchy) {
  SceneObject& top = MakeCanvas("Top");
  top.GetComponent<Canvas>()->SetSortingOrder(5);
  SceneObject& a = MakeImageBox("A", top, {}, {100, 100});
  SceneObject& low = MakeCanvas("Low");  // later in the scene, but a lower sorting order
  SceneObject& b = MakeImageBox("B", low, {}, {100, 100});
  SceneObject& bChild = MakeImageBox("BChild", b, {}, {50, 50});
  SceneObject& bSibling = MakeImageBox("BSibling", low, {20, 0}, {100, 100});

  std::vector<SceneObject*> order;
  for (const RaycastResult& r : Raycaster::RaycastAll(CenterOf(a))) order.push_back(r.object.Get());
  // Canvas order comes first, so A leads. Within Low the later sibling covers the earlier one with
  // its child, and a child covers its parent. BSibling is shifted by 20 px but reaches 50 either
  // way, so it still covers the point.
  EXPECT_EQ(order, (std::vector<SceneObject*>{&a, &bSibling, &bChild, &b}));
  top.GetComponent<Canvas>()->SetSortingOrder(-1);
  EXPECT_EQ(Raycaster::Raycast(CenterOf(a)).object.Get(), &bSibling);
}

TEST_F(EventSystemTest, InactiveAndDisabledObjectsGetNothing) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& back = MakeImageBox("Back", canvas, {}, {300, 300});
  back.AddComponent<HandlerRecorder>("back");
  SceneObject& off = MakeImageBox("Off", canvas, {}, {100, 100});
  off.AddComponent<HandlerRecorder>("off");
  off.AddComponent<NamedRecorder>("offn");
  off.SetActive(false);
  SceneObject& disabled = MakeImageBox("Disabled", canvas, {}, {100, 100});
  disabled.AddComponent<HandlerRecorder>("dis").SetEnabled(false);
  disabled.AddComponent<NamedRecorder>("disn").SetEnabled(false);
  disabled.GetComponent<Image>()->SetEnabled(false);

  EventSystem::Click(CenterOf(back));
  EXPECT_EQ(Only("back."), (Strings{"back.enter", "back.down", "back.init", "back.up", "back.click"}))
      << "the inactive and the disabled object above it are passed over";
  PointerEventData data;
  // Calling Execute directly skips the raycast, so this tests that the dispatch itself turns down
  // inactive objects and disabled components.
  EXPECT_FALSE(EventDispatch::Execute(off, EventKind::PointerClick, data));
  EXPECT_FALSE(EventDispatch::Execute(disabled, EventKind::PointerClick, data)) << "disabled components: neither way";
  EXPECT_TRUE(Only("off").empty());
  EXPECT_TRUE(Only("dis").empty());
}

TEST_F(EventSystemTest, EnterAndExitFollowTheHierarchyUpToTheCommonAncestor) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& parent = MakeImageBox("P", canvas, {-100, 0}, {200, 200});
  parent.AddComponent<HandlerRecorder>("P");
  SceneObject& child = MakeImageBox("C", parent, {}, {50, 50});
  child.AddComponent<HandlerRecorder>("C");
  SceneObject& sibling = MakeImageBox("S", canvas, {200, 0}, {100, 100});
  sibling.AddComponent<HandlerRecorder>("S");

  EventSystem::PointerMove(CenterOf(child));
  EXPECT_EQ(EventSystem::Pointer().hovered.size(), 3u) << "the child, the parent and the canvas";
  // 80 px off centre is inside the parent's half size of 100 but outside the child's 25: only C
  // gets an exit, and P stays hovered without a second enter.
  EventSystem::PointerMove(CenterOf(parent) + Vector2(80, 80));
  EventSystem::PointerMove(CenterOf(sibling));
  EventSystem::PointerMove({1, 1});
  EXPECT_EQ(Events(), (Strings{"C.enter", "P.enter", "C.exit", "P.exit", "S.enter", "S.exit"}));
}

TEST_F(EventSystemTest, SelectionNavigationAndEndOfEdit) {
  SceneObject& canvas = MakeCanvas();
  MakeImageBox("Background", canvas, {}, {1920, 1080});
  SceneObject& fieldObject = MakeImageBox("Field", canvas, {0, 100}, {300, 50});
  InputField& field = fieldObject.AddComponent<InputField>();
  std::vector<std::string> ends;
  field.OnEndEdit().Add([&](const std::string& t) { ends.push_back(t); });
  SceneObject& other = MakeImageBox("Other", canvas, {0, -100}, {300, 50});
  other.AddComponent<HandlerRecorder>("o");

  EventSystem::Click(CenterOf(fieldObject));
  EXPECT_TRUE(field.IsFocused());
  field.Type("hi");
  // The centre lies between Field and Other, which sit 100 px to either side, so the click lands
  // on the background. Losing the selection also ends the edit and reports "hi".
  EventSystem::Click(CenterOf(canvas));  // the background has no select handler: deselects
  EXPECT_EQ(EventSystem::Selected(), nullptr);
  EXPECT_EQ(ends, (Strings{"hi"}));

  EventSystem::SetSelected(&other);
  EXPECT_TRUE(EventSystem::Submit());
  EXPECT_TRUE(EventSystem::Move({0, -1}));
  EXPECT_FALSE(EventSystem::Cancel()) << "no cancel handler";
  EventSystem::SetSelected(nullptr);
  EXPECT_EQ(Only("o."), (Strings{"o.select", "o.submit", "o.move 3", "o.deselect"}));
}

// Tries to move the selection from inside its own select handler.
class GreedySelect : public Component, public SelectHandler {
 public:
  SceneObject* steal = nullptr;
  void OnSelect(BaseEventData&) override { EventSystem::SetSelected(steal); }
};

// The nested call must change nothing: A stays selected, B is not, and one error is logged.
TEST_F(EventSystemTest, ChangingTheSelectionWhileItChangesIsRefused) {
  SceneObject& a = CreateUiObject("A");
  SceneObject& b = CreateUiObject("B");
  a.AddComponent<GreedySelect>().steal = &b;
  EventSystem::SetSelected(&a);
  EXPECT_EQ(EventSystem::Selected(), &a);
  EXPECT_EQ(CountLogged(LogType::Error), 1u);
}

// Replays a click from inside its click handler, then fails.
class UnrulyClick : public Component, public PointerClickHandler {
 public:
  void OnPointerClick(PointerEventData& d) override {
    // This call is refused while an event is being handled; if it were carried out, the handler
    // would call itself without end.
    EventSystem::Click(d.position);
    throw std::runtime_error("click handler failed");
  }
};

TEST_F(EventSystemTest, FailingHandlersAndPointerCallsFromHandlersAreContained) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeImageBox("Box", canvas, {}, {100, 100});
  o.AddComponent<UnrulyClick>();
  // Added after the unruly component, so its single "r.click" shows both that the exception did
  // not stop the next handler and that the nested click delivered nothing.
  o.AddComponent<HandlerRecorder>("r");
  EventSystem::Click(CenterOf(o));
  EXPECT_EQ(Only("r."), (Strings{"r.enter", "r.down", "r.init", "r.up", "r.click"})) << "the next handler still runs";
  EXPECT_TRUE(Logged("click handler failed"));
  EXPECT_TRUE(Logged("a pointer event was raised from inside a pointer event handler"));
  EXPECT_FALSE(EventSystem::IsPointerPressed());
}

// Destroys its own object when a drag begins.
class SelfDestroyingDrag : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
 public:
  // This destroys the component along with its owner, so none of its members may be touched after
  // the call.
  void OnBeginDrag(PointerEventData&) override { Object::DestroyNow(&Owner()); }
  void OnDrag(PointerEventData&) override { Events().push_back("drag"); }
  void OnEndDrag(PointerEventData&) override { Events().push_back("end"); }
};

TEST_F(EventSystemTest, AnObjectDestroyedMidDragDropsOutOfTheSequence) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeImageBox("Doomed", canvas, {}, {100, 100});
  o.AddComponent<SelfDestroyingDrag>();
  const Vector2 c = CenterOf(o);
  // Each move is about 33 px, so the first one begins the drag and destroys the object. Neither
  // "drag" nor "end" may follow, and the press must still be cleared.
  EventSystem::Drag(c, c + Vector2(100, 0), 3);
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(EventSystem::IsPointerPressed());
  Step();
  EventSystem::Click(c);  // nothing left there, and nothing stale is touched
}

TEST_F(EventSystemTest, EventTriggerRunsTheEntriesOfEachKind) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeImageBox("Trigger", canvas, {}, {100, 100});
  EventTrigger& trigger = o.AddComponent<EventTrigger>();
  std::vector<std::string> calls;
  EventTrigger::Entry* doomed = nullptr;
  // doomed is captured by reference because it is only assigned further down. It is cleared after
  // the removal, so the second click, at the end of the drag, does not remove the entry again.
  trigger.AddEntry(EventKind::PointerClick).callback.Add([&](BaseEventData&) {
    calls.push_back("click");
    if (doomed != nullptr) trigger.RemoveEntry(*doomed);  // removed before its turn: it never runs
    doomed = nullptr;
  });
  doomed = &trigger.AddEntry(EventKind::PointerClick);
  doomed->callback.Add([&](BaseEventData&) { calls.push_back("doomed"); });
  // The cast relies on drag events carrying PointerEventData; Execute throws on plain base data,
  // as the last test shows.
  trigger.AddEntry(EventKind::Drag).callback.Add([&](BaseEventData& d) {
    calls.push_back("drag " + std::to_string(static_cast<int>(static_cast<PointerEventData&>(d).delta.x)));
  });
  EventSystem::Click(CenterOf(o));
  // The first move of 20 px is past the threshold, and 40 px is still inside the half size of 50,
  // hence two drags and a click.
  EventSystem::Drag(CenterOf(o), CenterOf(o) + Vector2(40, 0), 2);
  EXPECT_EQ(calls, (Strings{"click", "drag 20", "drag 20", "click"})) << "a drag that ends on its object clicks too";
  EXPECT_EQ(trigger.Entries().size(), 2u);
}

TEST_F(EventSystemTest, EventDataOfTheWrongTypeIsRefused) {
  SceneObject& o = CreateUiObject("O");
  BaseEventData data;
  // No handler was added to the object, so the type is checked whether or not anyone would receive
  // the event.
  EXPECT_THROW(EventDispatch::Execute(o, EventKind::Drag, data), Engine::Exception);
}

}  // namespace
}  // namespace Engine::UI::Testing
