#pragma once
// The interface controls whose events call methods of the game's managed classes (namespace
// Kavra::Zell::Runtime::UI). Each keeps all of its interface-layer base's behaviour and adds lists of hot
// events (game/ui/hot_event.h) to its stored settings; when it wakes while the game plays it runs its
// base's wake step and wires the lists (game/ui/hot_event_wiring.h). Outside play its wake does nothing.
//
//   control        list (event class)                                 fires on          passes
//   Button         hotEvents (ComplexHotEvent)                        click             the configured arguments
//   Dropdown       hotEvents (DropdownHotEvent)                       value changed     the index (int)
//   EventTrigger   17 lists (ComplexHotEvent), one per event kind     a new entry       the configured arguments
//   InputField     hotOnValueChanged, hotOnEndEdit (InputFieldHotEvent) change; end edit the text
//   Slider         hotEvents (SliderHotEvent)                         value changed     the value (float)
//   Toggle         hotEvents (ToggleHotEvent)                         value changed     the state (bool)
//
// Configured arguments (Button, EventTrigger) are built once at wake and the same array goes to every call;
// an event without entries calls with no arguments. Building them warns through Log::PrintWarning when the
// count differs from the method's ("{0}的参数共{1}个，面板下仅配置了{2}个，可能会出错" for fewer, which leaves
// the event unwired; "{0}的参数共{1}个，面板下配置了{2}个，将忽略多出来的参数" for more, the extra ones ignored),
// and logs an error and passes null for a value that cannot be made ("…自动将该参数赋值为null") or whose
// type is not exactly the parameter's ("…应该是{type}，配置的值是{type or null}，自动将参数赋值为null"),
// enumeration parameters excepted.
//
// Settings (scene file): the base control's settings plus the lists, see game/ui/hot_event_settings.h.
//
// @warning Main thread only.

#include <array>
#include <vector>

#include "game/ui/hot_event.h"
#include "ui/button.h"
#include "ui/dropdown.h"
#include "ui/event_kind.h"
#include "ui/event_trigger.h"
#include "ui/input_field.h"
#include "ui/slider.h"
#include "ui/toggle.h"

namespace Kavra::Zell::Runtime::UI {

class Button : public Engine::Clonable<Button, Engine::UI::Button> {
 public:
  std::vector<Core::ComplexHotEvent> hotEvents;

 protected:
  void OnWake() override;
};

class Dropdown : public Engine::Clonable<Dropdown, Engine::UI::Dropdown> {
 public:
  std::vector<Core::DropdownHotEvent> hotEvents;

 protected:
  void OnWake() override;
};

class InputField : public Engine::Clonable<InputField, Engine::UI::InputField> {
 public:
  std::vector<Core::InputFieldHotEvent> hotOnValueChanged;
  std::vector<Core::InputFieldHotEvent> hotOnEndEdit;

 protected:
  void OnWake() override;
};

class Slider : public Engine::Clonable<Slider, Engine::UI::Slider> {
 public:
  std::vector<Core::SliderHotEvent> hotEvents;

 protected:
  void OnWake() override;
};

class Toggle : public Engine::Clonable<Toggle, Engine::UI::Toggle> {
 public:
  std::vector<Core::ToggleHotEvent> hotEvents;

 protected:
  void OnWake() override;
};

class EventTrigger : public Engine::Clonable<EventTrigger, Engine::UI::EventTrigger> {
 public:
  // By event kind (Engine::UI::EventKind), in field order: PointerEnterEvents … CancelEvents.
  std::array<std::vector<Core::ComplexHotEvent>, Engine::UI::kEventKindCount> events;
  // "PointerEnterEvents" … "CancelEvents", the stored names of the lists.
  static const std::array<const char*, Engine::UI::kEventKindCount>& ListNames();

 protected:
  void OnWake() override;
};

}  // namespace Kavra::Zell::Runtime::UI
