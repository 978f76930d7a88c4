#pragma once
// The internal calls of AndroidSDKAgent's and AndroidCallBack's managed faces (Kavra.Framework.dll).

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Game {

void RegisterAndroidIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Game
