#include "bridge/bridge_icalls.h"

#include "bridge/class_bind_icalls.h"
#include "bridge/message_box_icalls.h"

namespace Kavra::Core {

void RegisterBridgeIcalls(Runtime::IcallRegistry& registry) {
  RegisterMessageBoxIcalls(registry);
  RegisterClassBindIcalls(registry);
}

}  // namespace Kavra::Core
