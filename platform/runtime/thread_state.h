#pragma once
// Switching the calling thread between the runtime's "blocking" state (how an attached thread sits in native
// code) and its "running" state (how managed code runs). Internal to the host.

namespace Runtime::detail {

// Enters the running state; returns what LeaveRunning needs (null when the thread was running already).
void* EnterRunning();
// Returns to the state before the matching EnterRunning.
void LeaveRunning(void* cookie);

// A thread the host attaches sits in native code, so it goes to the blocking state right after attaching and
// leaves it right before detaching. An attached thread left running would hold up every collection while it
// waits in native code (the collector waits for running threads to reach a safe point).
void* EnterBlockingAfterAttach();
void LeaveBlockingBeforeDetach(void* cookie);

}  // namespace Runtime::detail
