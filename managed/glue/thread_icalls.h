#pragma once
// The managed faces of ThreadMgr, ThreadTaskAwaiter and TimeMgr, and what hot reload does for them.

#include <cstddef>

namespace Runtime {
class Domain;
class IcallRegistry;
}  // namespace Runtime

namespace Kavra::Facade {

// Kavra.Core.ThreadMgr, Kavra.Core.ThreadTaskAwaiter, Kavra.Core.TimeMgr.
void RegisterThreadIcalls(Runtime::IcallRegistry& registry);

// Drops the queued actions, awaiter continuations and delays that belong to `domain`, without running them
// (the slots of dropped actions complete with OperationCanceledException). Hot reload calls it after
// ThreadMgr::Stop and before the domain unloads. Returns how many actions and delays were dropped.
// @warning Main thread.
std::size_t PurgeThreadWork(const Runtime::Domain& domain);

}  // namespace Kavra::Facade
