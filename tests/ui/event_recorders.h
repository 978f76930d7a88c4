/*
 * Lets a test see which events reached an object, by which of two routes and in what order. Both
 * recorders append strings to the one list behind Events(), so entries of several objects stay in
 * order of arrival, and the tag in front lets a test pick out its own. The recorders also
 * influence what they observe: the interfaces one implements and the answers the other gives
 * decide whether a drag can start on their object.
 */
#pragma once
// Components that record the interface events they receive into the shared event list:
// HandlerRecorder through the handler interfaces ("<tag>.<kind>"), NamedRecorder by name
// ("<tag>:<message>"), answering only the messages it is told to.

#include <set>
#include <string>
#include <vector>

#include "engine/component.h"
#include "ui/event_handlers.h"
#include "ui/event_kind.h"
#include "ui_fixture.h"

namespace Engine::UI::Testing {

class HandlerRecorder : public Component,
                        public PointerEnterHandler,
                        public PointerExitHandler,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerClickHandler,
                        public InitializePotentialDragHandler,
                        public BeginDragHandler,
                        public DragHandler,
                        public EndDragHandler,
                        public DropHandler,
                        public ScrollHandler,
                        public SelectHandler,
                        public DeselectHandler,
                        public SubmitHandler,
                        public MoveHandler {
 public:
  explicit HandlerRecorder(std::string tag) : tag(std::move(tag)) {}
  std::string tag;
  std::vector<PointerEventData> drags;  // copies of the data of each drag event

  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnInitializePotentialDrag(PointerEventData&) override { Note("init"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData& d) override {
    Note("drag");
    // A copy keeps the values of this step; the tests read them after the release, when the event
    // system has let go of the dragged object.
    drags.push_back(d);
  }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnDrop(PointerEventData&) override { Note("drop"); }
  // The cast drops the fraction, so a delta of 1.5 is noted as "scroll 1".
  void OnScroll(PointerEventData& d) override { Note("scroll " + std::to_string(static_cast<int>(d.scrollDelta.y))); }
  void OnSelect(BaseEventData&) override { Note("select"); }
  void OnDeselect(BaseEventData&) override { Note("deselect"); }
  void OnSubmit(BaseEventData&) override { Note("submit"); }
  void OnMove(AxisEventData& d) override { Note("move " + std::to_string(static_cast<int>(d.moveDir))); }

 private:
  void Note(const std::string& what) { Events().push_back(tag + "." + what); }
};

class NamedRecorder : public Component {
 public:
  explicit NamedRecorder(std::string tag, std::set<std::string, std::less<>> answers = {})
      : tag(std::move(tag)), answers(std::move(answers)) {}
  std::string tag;
  // std::less<> lets count() look up a string_view without building a string first.
  std::set<std::string, std::less<>> answers;
  std::vector<Vector2> positions;  // of the pointer events received

  // Notes a message only if its name starts with "On" and its one argument holds a pointer to
  // event data. std::any_cast matches the exact type, not a base class, so the three pointer types
  // are tried one by one. The message is noted even when the result is false, which is how a test
  // sees that an event was offered and declined.
  bool ReceiveMessage(std::string_view method, MessageArgs args) override {
    if (method.rfind("On", 0) != 0 || args.size() != 1) return false;
    if (auto* const* p = std::any_cast<PointerEventData*>(&args[0]))
      positions.push_back((*p)->position);
    else if (std::any_cast<BaseEventData*>(&args[0]) == nullptr && std::any_cast<AxisEventData*>(&args[0]) == nullptr)
      return false;
    Events().push_back(tag + ":" + std::string(method));
    return answers.count(method) > 0;
  }
};

}  // namespace Engine::UI::Testing
