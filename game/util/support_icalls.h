#pragma once
// The internal calls of the support components' managed faces (TimerMgr, CilpFPS, the skeleton wrappers in
// Kavra.Framework.dll), and the registration of their component types.

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Game {

void RegisterSupportIcalls(Runtime::IcallRegistry& registry);
// The component types game code reaches by name; call after every engine reset.
void RegisterSupportComponents();

}  // namespace Kavra::Game
