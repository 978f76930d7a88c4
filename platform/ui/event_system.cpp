/*
 * Holds one set of pointer and selection state and turns positions, presses and releases into
 * ordered calls to EventDispatch. Moves, presses and scrolls go through MoveTo, which raycasts and
 * settles enter and exit before the later steps run. A press records the pressed and dragged
 * objects, moves read them, and the release clears them. Objects are held as references and
 * resolved again between steps, because handlers may destroy them. Selection has a guard of its
 * own, so a pointer handler may change it.
 */
#include "ui/event_system.h"

#include <cmath>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/guarded_call.h"
#include "engine/log.h"
#include "ui/event_dispatch.h"
#include "ui/raycaster.h"

namespace Engine::UI {
namespace {

struct State {
  PointerEventData pointer;
  bool pressed = false;
  // Set once "begin drag" has been tried by name, so that each press tries it only once.
  bool triedDragByName = false;
  ObjectRef<SceneObject> selected;
  bool selecting = false;
  bool inPointerEvent = false;
  float dragThreshold = EventSystem::kDefaultDragThreshold;
};
State g_state;

// Lists the object and its ancestors, nearest first, stopping short of `stopAt`. A null object
// gives an empty list; a null `stopAt` lets the walk run to the root.
std::vector<ObjectRef<SceneObject>> ChainOf(SceneObject* object, const SceneObject* stopAt) {
  std::vector<ObjectRef<SceneObject>> chain;
  for (Transform* t = object != nullptr ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
    if (&t->Owner() == stopAt) break;
    chain.emplace_back(&t->Owner());
  }
  return chain;
}

void SendTo(const ObjectRef<SceneObject>& target, EventKind kind, BaseEventData& data) {
  if (SceneObject* o = target.Get()) EventDispatch::Execute(*o, kind, data);
}

// Pointer exit for the objects left, pointer enter for the objects entered, up to the common ancestor.
void EnterAndExit(SceneObject* target) {
  PointerEventData& d = g_state.pointer;
  SceneObject* old = d.pointerEnter.Get();
  if (old == target) return;
  // Climbs from the new object to the first ancestor that also holds the old one. If a panel holds
  // A and B, going from A to B stops at the panel: A gets the exit, B the enter, the panel
  // neither.
  const SceneObject* common = nullptr;
  if (old != nullptr && target != nullptr)
    for (const Transform* t = &target->GetTransform(); t != nullptr && common == nullptr; t = t->Parent())
      if (old->GetTransform().IsChildOf(*t)) common = &t->Owner();
  // Both chains are taken before any handler runs, so a handler that reparents objects does not
  // change who is told.
  const auto left = ChainOf(old, common);
  const auto entered = ChainOf(target, common);
  for (const auto& o : left) SendTo(o, EventKind::PointerExit, d);
  // Changed between the two loops: exit handlers still see the old object and its chain, enter
  // handlers the new ones.
  d.pointerEnter = target;
  d.hovered = ChainOf(target, nullptr);
  for (const auto& o : entered) SendTo(o, EventKind::PointerEnter, d);
}

void MoveTo(Vector2 position) {
  PointerEventData& d = g_state.pointer;
  d.Reset();
  // Must come before the position is overwritten, or the delta would be zero.
  d.delta = position - d.position;
  d.position = position;
  d.pointerCurrentRaycast = Raycaster::Raycast(position);
  EnterAndExit(d.pointerCurrentRaycast.object.Get());
}

bool PastThreshold(const PointerEventData& d) {
  if (!d.useDragThreshold) return true;
  const float t = g_state.dragThreshold;
  // Measured from the press point, so small moves add up. Squares are compared to spare a square
  // root: with the default of 10, a move of (6, 8) gives 36 + 64 = 100 and just reaches the
  // threshold.
  return (d.position - d.pressPosition).SqrMagnitude() >= t * t;
}

void ProcessDrag() {
  PointerEventData& d = g_state.pointer;
  if (!d.dragging && d.IsPointerMoving() && PastThreshold(d)) {
    if (d.pointerDrag) {
      // The handler still reads `dragging` as false; it turns true only after the call.
      SendTo(d.pointerDrag, EventKind::BeginDrag, d);
      d.dragging = true;
    } else if (!g_state.triedDragByName) {
      g_state.triedDragByName = true;
      if (SceneObject* raw = d.rawPointerPress.Get();
          raw != nullptr && EventDispatch::Execute(*raw, EventKind::BeginDrag, d)) {
        d.pointerDrag = raw;
        d.dragging = true;
      }
    }
  }
  // A drag begun above continues here, so the same move sends both "begin drag" and the first
  // "drag".
  if (!d.dragging || !d.pointerDrag || !d.IsPointerMoving()) return;
  // Clearing pointerPress makes this happen once: on later moves the references still differ, but
  // SendTo has no object to send to.
  if (!(d.pointerPress == d.pointerDrag)) {
    SendTo(d.pointerPress, EventKind::PointerUp, d);
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  SendTo(d.pointerDrag, EventKind::Drag, d);
}

void MoveAndDrag(Vector2 position) {
  MoveTo(position);
  if (g_state.pressed) ProcessDrag();
}

// Marks a pointer call under way. A handler that raises pointer input of its own would replay a sequence
// from inside itself: such a call is refused with an error.
class PointerCall {
 public:
  PointerCall() : refused_(g_state.inPointerEvent) {
    if (refused_)
      Debug::LogError("EventSystem: a pointer event was raised from inside a pointer event handler; it is ignored.");
    // A refused inner call finds this already set, and its destructor leaves it set, so the guard
    // holds until the outermost call ends.
    g_state.inPointerEvent = true;
  }
  ~PointerCall() {
    if (!refused_) g_state.inPointerEvent = false;
  }
  PointerCall(const PointerCall&) = delete;
  PointerCall& operator=(const PointerCall&) = delete;
  bool Refused() const { return refused_; }

 private:
  bool refused_;
  // Spans the whole pointer call, so memory of things destroyed by one handler lasts through the
  // remaining steps.
  CallbackScope scope_;
};

}  // namespace

SceneObject* BaseEventData::SelectedObject() const { return EventSystem::Selected(); }

// --- Pointer ----------------------------------------------------------------------------------------------

void EventSystem::PointerMove(Vector2 position) {
  PointerCall call;
  if (!call.Refused()) MoveAndDrag(position);
}

void EventSystem::PointerDown(Vector2 position, PointerButton button) {
  PointerCall call;
  if (call.Refused() || g_state.pressed) return;
  MoveTo(position);
  PointerEventData& d = g_state.pointer;
  g_state.pressed = true;
  g_state.triedDragByName = false;
  d.button = button;
  d.eligibleForClick = true;
  // The jump to the press point belongs to the move before it, so press handlers see a pointer at
  // rest.
  d.delta = {};
  d.dragging = false;
  // Restored on each press before any press handler runs, so a handler can turn it off for this
  // press alone.
  d.useDragThreshold = true;
  d.pressPosition = position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  // Handlers run between these steps and may destroy what was hit: every use re-resolves the reference.
  const ObjectRef<SceneObject> hit = d.pointerCurrentRaycast.object;

  // A press only clears the selection; selecting something new is left to the handlers. A press
  // over nothing gives null here and so deselects too.
  SceneObject* selectHandler = hit ? EventDispatch::FindHandler(*hit, EventKind::Select) : nullptr;
  if (selectHandler != Selected()) SetSelected(nullptr);

  ObjectRef<SceneObject> pressed;
  if (SceneObject* h = hit.Get()) pressed = EventDispatch::ExecuteHierarchy(*h, EventKind::PointerDown, d);
  if (SceneObject* h = hit.Get(); !pressed && h != nullptr)
    pressed = EventDispatch::FindHandler(*h, EventKind::PointerClick);
  if (!pressed) pressed = hit;

  const double now = FrameLoop::Get().Times().unscaledTime;
  // Times are taken at presses. Presses on one object at 1.0, 1.2 and 1.6 seconds count 1, 2, 1,
  // since a gap of 0.2 is under the 0.3 limit and 0.4 is not.
  d.clickCount = pressed && pressed == d.lastPress && now - d.clickTime < kDoubleClickSeconds ? d.clickCount + 1 : 1;
  d.clickTime = now;
  d.pointerPress = pressed;
  d.rawPointerPress = hit;
  SceneObject* h = hit.Get();
  // Looks for the drag interface, so an object that implements only "begin drag" is not chosen
  // here.
  d.pointerDrag = h != nullptr ? EventDispatch::FindHandler(*h, EventKind::Drag) : nullptr;
  SendTo(d.pointerDrag, EventKind::InitializePotentialDrag, d);
}

void EventSystem::PointerUp(Vector2 position) {
  PointerEventData& d = g_state.pointer;
  PointerCall call;
  if (call.Refused()) return;
  // A release at the last known position reuses the stored raycast and sends no extra move.
  if (!g_state.pressed || !ExactlyEqual(position, d.position)) MoveAndDrag(position);
  if (!g_state.pressed) return;
  d.Reset();
  const ObjectRef<SceneObject> pressed = d.pointerPress;
  SendTo(pressed, EventKind::PointerUp, d);

  const ObjectRef<SceneObject> over = d.pointerCurrentRaycast.object;
  SceneObject* o = over.Get();
  // Handlers are compared, not the objects hit: pressing one plain child and releasing over
  // another still clicks when both lead up to the same handler.
  ObjectRef<SceneObject> clickHandler =
      o != nullptr ? EventDispatch::FindHandler(*o, EventKind::PointerClick) : nullptr;
  if (!clickHandler) clickHandler = over;
  if (pressed && pressed == clickHandler && d.eligibleForClick) SendTo(pressed, EventKind::PointerClick, d);

  if (d.dragging && d.pointerDrag) {
    // Drop comes before "end drag", and pointerDrag is cleared only later, so the drop handler can
    // read what was dragged.
    if (SceneObject* dropOn = over.Get()) EventDispatch::ExecuteHierarchy(*dropOn, EventKind::Drop, d);
    SendTo(d.pointerDrag, EventKind::EndDrag, d);
  }
  // Null after a drag that left the pressed object, so the next press counts from 1 again.
  d.lastPress = pressed;
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  // Cleared last, so handlers called during the release still read the pointer as pressed.
  g_state.pressed = false;
}

void EventSystem::Scroll(Vector2 position, Vector2 delta) {
  PointerCall call;
  if (call.Refused()) return;
  MoveTo(position);
  PointerEventData& d = g_state.pointer;
  // Set only for the delivery, so later events do not read as scrolling.
  d.scrollDelta = delta;
  if (SceneObject* o = d.pointerCurrentRaycast.object.Get()) EventDispatch::ExecuteHierarchy(*o, EventKind::Scroll, d);
  d.scrollDelta = {};
}

void EventSystem::Process(Vector2 position, bool pressed) {
  // A press or release at a new position needs no separate move, since PointerDown and PointerUp
  // make it themselves.
  if (pressed && !g_state.pressed)
    PointerDown(position);
  else if (!pressed && g_state.pressed)
    PointerUp(position);
  else if (!ExactlyEqual(position, g_state.pointer.position))
    PointerMove(position);
}

void EventSystem::Click(Vector2 position) {
  PointerDown(position);
  PointerUp(position);
}

void EventSystem::Drag(Vector2 from, Vector2 to, int steps) {
  PointerDown(from);
  // Four steps stop at 0.25, 0.5, 0.75 and 1 of the way. With zero or fewer the loop is skipped
  // and the release makes the one move.
  for (int i = 1; i <= steps; ++i) PointerMove(Vector2::LerpUnclamped(from, to, static_cast<float>(i) / steps));
  PointerUp(to);
}

const PointerEventData& EventSystem::Pointer() { return g_state.pointer; }
bool EventSystem::IsPointerPressed() { return g_state.pressed; }
float EventSystem::DragThreshold() { return g_state.dragThreshold; }
void EventSystem::SetDragThreshold(float pixels) {
  // NaN, infinite and negative values leave the old threshold in place. Zero is accepted and lets
  // any movement start a drag.
  if (std::isfinite(pixels) && pixels >= 0) g_state.dragThreshold = pixels;
}

// --- Selection and navigation -----------------------------------------------------------------------------

SceneObject* EventSystem::Selected() { return g_state.selected.Get(); }

void EventSystem::SetSelected(SceneObject* object) {
  if (g_state.selecting) {
    Debug::LogError("EventSystem::SetSelected was called while the selection was changing; the call is ignored.");
    return;
  }
  SceneObject* old = Selected();
  if (object == old) return;
  g_state.selecting = true;
  CallbackScope scope;
  BaseEventData data;
  // Held as a reference because the deselect handler may destroy the object about to be selected.
  const ObjectRef<SceneObject> next = object;
  if (old != nullptr) EventDispatch::Execute(*old, EventKind::Deselect, data);
  // Stored between the two events: the deselect handler still finds the old object selected, the
  // select handler the new one.
  g_state.selected = next;
  data.Reset();
  SendTo(next, EventKind::Select, data);
  g_state.selecting = false;
}

namespace {
bool ToSelected(EventKind kind, BaseEventData& data) {
  SceneObject* selected = EventSystem::Selected();
  if (selected == nullptr) return false;
  CallbackScope scope;
  // Goes to the selected object alone; its ancestors are not tried.
  return EventDispatch::Execute(*selected, kind, data);
}
}  // namespace

bool EventSystem::Submit() {
  BaseEventData data;
  return ToSelected(EventKind::Submit, data);
}

bool EventSystem::Cancel() {
  BaseEventData data;
  return ToSelected(EventKind::Cancel, data);
}

bool EventSystem::Move(Vector2 direction) {
  AxisEventData data;
  data.moveVector = direction;
  // The longer axis decides and a tie goes to the vertical: (-2, 1) is Left, (1, 1) is Up. A zero
  // vector keeps None and is still sent.
  if (direction.SqrMagnitude() > 0)
    data.moveDir = std::fabs(direction.x) > std::fabs(direction.y)
                       ? (direction.x > 0 ? MoveDirection::Right : MoveDirection::Left)
                       : (direction.y > 0 ? MoveDirection::Up : MoveDirection::Down);
  return ToSelected(EventKind::Move, data);
}

bool EventSystem::UpdateSelected() {
  BaseEventData data;
  return ToSelected(EventKind::UpdateSelected, data);
}

// No exit, "pointer up" or deselect event is sent for what is forgotten.
void EventSystem::Reset() { g_state = State{}; }

}  // namespace Engine::UI
