#pragma once
// The internal calls whose native side is the bridge's (message box, class binding, the boot component and
// its cipher, the engine facade's redirected calls), one table per facade class. The hosts' start-up registers them
// beside the other layers' tables.

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Core {

void RegisterBridgeIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Core
