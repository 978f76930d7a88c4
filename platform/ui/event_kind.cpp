/*
 * Maps an event kind to its name, message name and data type through one constant table. The three
 * lookups share Info, which turns the number into a row or null, so a number out of range gives an
 * empty name or the Base type.
 */
#include "ui/event_kind.h"

#include <array>

namespace Engine::UI {
namespace {

struct KindInfo {
  std::string_view name;
  std::string_view message;
  EventDataType data;
};

// Rows are found by position, so their order must follow the EventKind numbers: Move is 11 and
// sits in the twelfth row. A surplus row does not compile, but a missing one leaves a blank row at
// the end.
constexpr std::array<KindInfo, kEventKindCount> kKinds = {{
    {"PointerEnter", "OnPointerEnter", EventDataType::Pointer},
    {"PointerExit", "OnPointerExit", EventDataType::Pointer},
    {"PointerDown", "OnPointerDown", EventDataType::Pointer},
    {"PointerUp", "OnPointerUp", EventDataType::Pointer},
    {"PointerClick", "OnPointerClick", EventDataType::Pointer},
    {"Drag", "OnDrag", EventDataType::Pointer},
    {"Drop", "OnDrop", EventDataType::Pointer},
    {"Scroll", "OnScroll", EventDataType::Pointer},
    {"UpdateSelected", "OnUpdateSelected", EventDataType::Base},
    {"Select", "OnSelect", EventDataType::Base},
    {"Deselect", "OnDeselect", EventDataType::Base},
    {"Move", "OnMove", EventDataType::Axis},
    {"InitializePotentialDrag", "OnInitializePotentialDrag", EventDataType::Pointer},
    {"BeginDrag", "OnBeginDrag", EventDataType::Pointer},
    {"EndDrag", "OnEndDrag", EventDataType::Pointer},
    {"Submit", "OnSubmit", EventDataType::Base},
    {"Cancel", "OnCancel", EventDataType::Base},
}};

const KindInfo* Info(EventKind kind) {
  const auto i = static_cast<int32_t>(kind);
  // Both ends are tested because an enum cast from a stored number can be negative or past 16.
  return i >= 0 && i < kEventKindCount ? &kKinds[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

std::string_view EventKindName(EventKind kind) {
  const KindInfo* info = Info(kind);
  return info != nullptr ? info->name : std::string_view();
}

std::string_view EventMessageName(EventKind kind) {
  const KindInfo* info = Info(kind);
  return info != nullptr ? info->message : std::string_view();
}

EventDataType DataTypeOf(EventKind kind) {
  const KindInfo* info = Info(kind);
  return info != nullptr ? info->data : EventDataType::Base;
}

}  // namespace Engine::UI
