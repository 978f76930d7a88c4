/*
 * Static forwarders that give the frame loop and schedulers one friend through which to reach a
 * component's non-public callbacks and state. Nothing here tests the live, woken or started flags
 * before calling, so the caller must.
 */
#pragma once
// Engine-internal access to a component's callbacks and bookkeeping (for the frame loop and schedulers).

#include "engine/component.h"

namespace Engine {

struct ComponentAccess {
  // Leaves started_ alone; SetStarted is a separate call.
  static void Start(Component& c) { c.OnStart(); }
  static void FixedStep(Component& c) { c.OnFixedStep(); }
  static void Update(Component& c) { c.OnUpdate(); }
  static void LateUpdate(Component& c) { c.OnLateUpdate(); }
  static void ApplicationQuit(Component& c) { c.OnApplicationQuit(); }

  static bool Live(const Component& c) { return c.live_; }
  static bool Awoken(const Component& c) { return c.awoken_; }
  static bool Started(const Component& c) { return c.started_; }
  static void SetStarted(Component& c) { c.started_ = true; }
  // Returned by reference, so callers write the component's own field; don't keep it past the
  // component's life.
  static bool& StartQueued(Component& c) { return c.startQueued_; }
  static int32_t& PassIndex(Component& c) { return c.passIndex_; }
  static FramePass Passes(const Component& c) { return c.passes_; }
  static uint32_t& RoutineCount(Component& c) { return c.routineCount_; }
  static uint32_t& InvokeCount(Component& c) { return c.invokeCount_; }
  static Component::BatchMemo& BatchMemo(Component& c) { return c.batchMemo_; }
};

}  // namespace Engine
