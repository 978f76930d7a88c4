#pragma once
// Delayed and repeating calls of a managed component's own parameterless methods by name.
//
// Timers are keyed by (component, method): cancelling or asking on one instance never touches another's, a
// call scheduled again keeps the earlier one cancellable, and a finished timer leaves only itself. A delay
// counts scaled game time frame by frame (time scale 0 holds it; a change of scale applies from then on); a
// call is due in the first frame, after the one that scheduled it, in which the delay has passed, and runs in
// the dispatcher's per-frame pass (a failure is logged, the timer goes on). A repeat interval of 0 or less
// repeats once per frame. A timer ends with its component or scene object; a destroyed one never calls.
//
// A name the class lacks, or a method with parameters, goes to the engine's own invoke. Cancelling and the
// pending queries take the engine's own calls and the timers together.
//
// @warning Main thread only. Needs the life-cycle dispatcher (LifeCycleMgr).

#include <cstddef>

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Core::InvokeRedirections {

// Live timers, for tests.
std::size_t PendingTimers();
// Drops every timer (a domain going away, tests).
void Reset();

// Its entries of the engine facade's redirected calls (MethodRedirection::FaceClass).
void RegisterIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Core::InvokeRedirections
