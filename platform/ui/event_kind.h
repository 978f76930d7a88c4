#pragma once
// The seventeen kinds of interface events, numbered as event triggers store them, with their names and
// the message names under which they are also delivered by name (Component::ReceiveMessage).
//
// The one message argument is a pointer to the event data, valid for the length of the call:
//   PointerEventData*  pointer enter/exit/down/up/click, initialize potential drag, begin drag, drag,
//                      end drag, drop, scroll
//   AxisEventData*     move
//   BaseEventData*     update selected, select, deselect, submit, cancel

#include <cstdint>
#include <string_view>

namespace Engine::UI {

enum class EventKind : int32_t {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  Move = 11,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
  Submit = 15,
  Cancel = 16,
};

inline constexpr int kEventKindCount = 17;

// "PointerEnter" …; empty for a number out of range.
std::string_view EventKindName(EventKind kind);
// "OnPointerEnter" …; empty for a number out of range.
std::string_view EventMessageName(EventKind kind);
// Which data type the kind carries.
enum class EventDataType { Base, Pointer, Axis };
EventDataType DataTypeOf(EventKind kind);

}  // namespace Engine::UI
