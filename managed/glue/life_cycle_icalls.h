#pragma once
// The managed faces of LifeCycleMgr, CoroutineMgr, GameStats and FpsMonitor.

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Facade {

// Kavra.Core.LifeCycleMgr, Kavra.Core.CoroutineMgr, Kavra.Core.GameStats, Kavra.Core.FpsMonitor: one table each.
void RegisterLifeCycleIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Facade
