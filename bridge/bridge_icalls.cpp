/*
 * Gathers the bridge's internal-call tables behind one entry point by handing the same registry to
 * each registration function in turn.
 */
#include "bridge/bridge_icalls.h"

#include "bridge/boot_icalls.h"
#include "bridge/class_bind_icalls.h"
#include "bridge/message_box_icalls.h"
#include "bridge/method_redirection.h"

namespace Kavra::Core {

void RegisterBridgeIcalls(Runtime::IcallRegistry& registry) {
  RegisterMessageBoxIcalls(registry);
  RegisterClassBindIcalls(registry);
  RegisterBootIcalls(registry);
  MethodRedirection::RegisterIcalls(registry);
}

}  // namespace Kavra::Core
