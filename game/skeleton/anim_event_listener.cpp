/*
 * Matches an incoming method name against a fixed name table and runs the action in the same slot;
 * unknown names go on to the base component.
 */
#include "game/skeleton/anim_event_listener.h"

#include <string>

#include "engine/component_registry.h"

namespace Framework::Skeleton {

namespace {
// Must keep the order of Event, since one index serves this table and actions_.
constexpr std::string_view kMethods[AnimEventListener::Count] = {
    "AniOnEnterEvent", "AniOnExistEvent", "OnDispatchShow", "Begin", "End", "Loop"};
}

void AnimEventListener::Register() {
  Engine::ComponentRegistry::Get().Register<AnimEventListener>(std::string(TypeName_));
}

std::string_view AnimEventListener::MethodName(Event event) { return kMethods[event]; }

bool AnimEventListener::ReceiveMessage(std::string_view method, Engine::MessageArgs args) {
  for (int i = 0; i < Count; ++i) {
    if (method != kMethods[i]) continue;
    // A slot without an action still counts as handled.
    if (actions_[i]) actions_[i]();
    return true;
  }
  return Component::ReceiveMessage(method, args);
}

}  // namespace Framework::Skeleton
