#pragma once
// Wiring of a control's hot events when it wakes while the game plays.
//
// The events of a control are wired one after the other, in the control's order. Each one first waits
// while its class binding still exists, testing again every millisecond of real time (TimeMgr::Delay): the
// binding removes itself once it has created, filled and activated its objects, so the managed instances
// exist after that. Then:
//   - no sceneObject, or an empty className or methodName: skipped without a message;
//   - no managed instance on sceneObject whose class is assignable to className: skipped;
//   - otherwise a listener calls methodName on the first instance whenever the control's event fires.
// One event that cannot be wired (a method that is gone, fewer configured arguments than parameters, a
// failure of the runtime) is logged and skipped; the events after it are still wired. Listeners are never
// removed; the instance and the argument array are fixed at wake.
//
// @warning Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "game/ui/hot_event.h"
#include "runtime/gc_handle.h"
#include "ui/listener_list.h"

namespace Kavra::Zell::Runtime::UI {

class HotEventWiring {
 public:
  // Wires one event whose binding is gone; `instance` is the first managed instance found.
  using Wire = std::function<void(const ::Runtime::GcHandle& instance)>;
  struct Step {
    Core::HotEventBase* event;  // owned by the control
    Wire wire;
  };

  // Resolves the events' stored paths and runs the steps in order on behalf of `control` (nothing more runs
  // once it is destroyed). The first steps whose bindings are gone run inside the call.
  static void Start(Engine::Component& control, std::vector<Step> steps);

  // A listener body for a one-value event: calls the method with a new one-element array of the value.
  template <class T>
  static void Listen(Engine::UI::ListenerList<T>& list, const Core::HotEventBase& event,
                     const ::Runtime::GcHandle& instance) {
    auto target = std::make_shared<::Runtime::GcHandle>(::Runtime::GcHandle::Strong(instance.Target()));
    list.Add([target, className = event.className, methodName = event.methodName](T value) {
      CallWithValue(*target, className, methodName, Boxed(*target, value));
    });
  }

  // Builds the configured argument array of a Button or EventTrigger event once, logging what does not fit
  // (see hot_event_controls.h); `where` names the control in the messages. Throws for a method that the
  // instance's class lacks and for fewer entries than parameters.
  struct Place {
    std::string objectName;
    std::string eventKind;  // empty for a Button
  };
  static ::Runtime::GcHandle BuildArguments(Core::ComplexHotEvent& event, const ::Runtime::GcHandle& instance,
                                            const Place& where);
  // Calls the method with `arguments` (empty: no arguments).
  static void Call(const ::Runtime::GcHandle& instance, const std::string& className, const std::string& methodName,
                   const ::Runtime::GcHandle& arguments);

 private:
  static ::Runtime::GcHandle Boxed(const ::Runtime::GcHandle& instance, int32_t value);
  static ::Runtime::GcHandle Boxed(const ::Runtime::GcHandle& instance, float value);
  static ::Runtime::GcHandle Boxed(const ::Runtime::GcHandle& instance, bool value);
  static ::Runtime::GcHandle Boxed(const ::Runtime::GcHandle& instance, const std::string& value);
  static void CallWithValue(const ::Runtime::GcHandle& instance, const std::string& className,
                            const std::string& methodName, const ::Runtime::GcHandle& value);
};

}  // namespace Kavra::Zell::Runtime::UI
