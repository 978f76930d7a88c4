/*
 * Connects the stored hot events to the controls' listener lists at wake. Each OnWake gathers
 * Steps, which pair an event with a closure that adds its listener, and passes them to
 * HotEventWiring::Start; a closure adds nothing until it is called with an instance handle. Value
 * controls go through HotEventWiring::Listen, whereas Button and EventTrigger go through
 * ComplexListener, which fixes the arguments at that moment.
 */
#include "game/ui/hot_event_controls.h"

#include <memory>

#include "engine/application.h"
#include "game/ui/hot_event_wiring.h"
#include "ui/event_data.h"

namespace Kavra::Zell::Runtime::UI {

namespace {

using ::Runtime::GcHandle;
using Step = HotEventWiring::Step;

// The steps hold the address of each event and of the listener list, not copies. The event vector
// must therefore not be resized, nor the control destroyed, while a step can still run.
template <class Event, class T>
void AddValueSteps(std::vector<Step>& steps, std::vector<Event>& events, Engine::UI::ListenerList<T>& list) {
  for (Event& event : events)
    steps.push_back(
        {&event, [&event, &list](const GcHandle& instance) { HotEventWiring::Listen(list, event, instance); }});
}

template <class Event, class T>
void WireValueEvents(Engine::Component& control, std::vector<Event>& events, Engine::UI::ListenerList<T>& list) {
  std::vector<Step> steps;
  AddValueSteps(steps, events, list);
  HotEventWiring::Start(control, std::move(steps));
}

// The listener of a Button or EventTrigger event: the argument array is built once, here.
std::function<void()> ComplexListener(Core::ComplexHotEvent& event, const GcHandle& instance,
                                      const HotEventWiring::Place& where) {
  // std::function may copy its closure, so the handles are shared and all copies use the same two.
  // The listener takes a strong handle of its own, which keeps the instance from being collected
  // and does not depend on the caller's handle.
  auto target = std::make_shared<GcHandle>(GcHandle::Strong(instance.Target()));
  auto arguments = std::make_shared<GcHandle>();
  // Without entries the handle stays empty, and Call receives it in that state for a call with no
  // arguments.
  if (event.complexParameters && !event.complexParameters->empty())
    *arguments = HotEventWiring::BuildArguments(event, instance, where);
  // The names are copied, so changing the event's className or methodName after this point does
  // not affect a listener already built.
  return [target, arguments, className = event.className, methodName = event.methodName] {
    HotEventWiring::Call(*target, className, methodName, *arguments);
  };
}

}  // namespace

void Button::OnWake() {
  if (!Engine::Application::IsPlaying()) return;
  Engine::UI::Button::OnWake();
  std::vector<Step> steps;
  for (Core::ComplexHotEvent& event : hotEvents)
    steps.push_back(
        {&event, [this, &event](const GcHandle& instance) {
           OnClick().Add(ComplexListener(event, instance, HotEventWiring::Place{std::string(Owner().Name()), ""}));
         }});
  HotEventWiring::Start(*this, std::move(steps));
}

void Dropdown::OnWake() {
  if (!Engine::Application::IsPlaying()) return;
  Engine::UI::Dropdown::OnWake();
  WireValueEvents(*this, hotEvents, OnValueChanged());
}

void InputField::OnWake() {
  if (!Engine::Application::IsPlaying()) return;
  Engine::UI::InputField::OnWake();
  // Both lists fill one vector, so Start is called once for the control, with the change steps
  // ahead of the end-edit steps.
  std::vector<Step> steps;
  AddValueSteps(steps, hotOnValueChanged, OnValueChanged());
  AddValueSteps(steps, hotOnEndEdit, OnEndEdit());
  HotEventWiring::Start(*this, std::move(steps));
}

void Slider::OnWake() {
  if (!Engine::Application::IsPlaying()) return;
  Engine::UI::Slider::OnWake();
  WireValueEvents(*this, hotEvents, OnValueChanged());
}

void Toggle::OnWake() {
  if (!Engine::Application::IsPlaying()) return;
  Engine::UI::Toggle::OnWake();
  WireValueEvents(*this, hotEvents, OnValueChanged());
}

// The order has to follow the numbering of EventKind, because one index selects the name, the list
// and the kind. Too many names would not compile, but too few would leave null pointers at the end
// of the array.
const std::array<const char*, Engine::UI::kEventKindCount>& EventTrigger::ListNames() {
  static const std::array<const char*, Engine::UI::kEventKindCount> names = {"PointerEnterEvents",
                                                                             "PointerExitEvents",
                                                                             "PointerDownEvents",
                                                                             "PointerUpEvents",
                                                                             "PointerClickEvents",
                                                                             "DragEvents",
                                                                             "DropEvents",
                                                                             "ScrollEvents",
                                                                             "UpdateSelectedEvents",
                                                                             "SelectEvents",
                                                                             "DeselectEvents",
                                                                             "MoveEvents",
                                                                             "InitializePotentialDragEvents",
                                                                             "BeginDragEvents",
                                                                             "EndDragEvents",
                                                                             "SubmitEvents",
                                                                             "CancelEvents"};
  return names;
}

void EventTrigger::OnWake() {
  // The interface layer's trigger has no wake step of its own.
  if (!Engine::Application::IsPlaying()) return;
  std::vector<Step> steps;
  // k serves both as the index into events and as the kind's number, so a list placed at the wrong
  // index would fire on another event.
  for (int k = 0; k < Engine::UI::kEventKindCount; ++k) {
    const auto kind = static_cast<Engine::UI::EventKind>(k);
    for (Core::ComplexHotEvent& event : events[static_cast<size_t>(k)])
      steps.push_back({&event, [this, &event, kind](const GcHandle& instance) {
                         // Built before AddEntry, so an exception while the arguments are made
                         // leaves no entry without a callback.
                         std::function<void()> call =
                             ComplexListener(event, instance,
                                             HotEventWiring::Place{std::string(Owner().Name()),
                                                                   std::string(Engine::UI::EventKindName(kind))});
                         // Each event gets an entry of its own. The wrapper ignores the event
                         // data, because the method receives the configured arguments instead.
                         AddEntry(kind).callback.Add([call](Engine::UI::BaseEventData&) { call(); });
                       }});
  }
  HotEventWiring::Start(*this, std::move(steps));
}

}  // namespace Kavra::Zell::Runtime::UI
