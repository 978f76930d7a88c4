#pragma once
// Kavra.Core.InitKavra's and Kavra.Core.CryptoMgr's internal calls: game code asks the boot component whether
// it runs in the latest start-up's domain and whether the game's assembly loaded, restarts the game, and
// encrypts or decrypts texts with the boot's cipher.

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Core {

// The "Kavra.Core.InitKavra" and "Kavra.Core.CryptoMgr" tables.
void RegisterBootIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Core
