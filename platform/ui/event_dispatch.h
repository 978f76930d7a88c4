#pragma once
// Delivering one event to one object, or to the nearest object up a hierarchy that handles it.
//
// An object handles an event kind when one of its active and enabled components implements the kind's
// handler interface (ui/event_handlers.h). Delivery to an object calls those handlers, then sends the
// kind's message by name (ui/event_kind.h) to the same components through Component::ReceiveMessage, so
// that a component forwarding by name receives it too. A component should answer an event one way, not
// both. An exception escaping a handler is logged and delivery goes on.

#include "ui/event_data.h"
#include "ui/event_kind.h"

namespace Engine::UI {

class EventDispatch {
 public:
  // Delivers to `target`. True when a component implements the handler or answered the message. Throws
  // Engine::Exception (System.ArgumentException) when `data` is not of the kind's data type.
  static bool Execute(SceneObject& target, EventKind kind, BaseEventData& data);
  // Whether an active and enabled component of `object` implements the kind's handler.
  static bool HasHandler(const SceneObject& object, EventKind kind);
  // `start` or its nearest ancestor that handles the kind; null when none does.
  static SceneObject* FindHandler(SceneObject& start, EventKind kind);
  // Delivers to FindHandler(start) and returns it. When no object up the hierarchy handles the kind, the
  // message still goes by name to `start`, which is returned if a component answered; else null.
  static SceneObject* ExecuteHierarchy(SceneObject& start, EventKind kind, BaseEventData& data);
};

}  // namespace Engine::UI
