#pragma once
// The managed faces of LifeCycleMgr, CoroutineMgr, GameStats and FpsMonitor.

#include <cstdint>

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Facade {

// How LifeCycleMgr's face numbers the dispatcher's lists (its constants Awake … Late).
struct LifeCycleList {
  enum Number : int32_t { Awake = 0, Enable = 1, Start = 2, Fixed = 3, Update = 4, Late = 5 };
};

// Kavra.Core.LifeCycleMgr, Kavra.Core.CoroutineMgr, Kavra.Core.GameStats, Kavra.Core.FpsMonitor: one table each.
void RegisterLifeCycleIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Facade
