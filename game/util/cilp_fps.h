#pragma once
// CilpFPS: spreads a long series of calls over frames, a fixed number per frame, as routines of this
// component. A run waits for the next frame after a call whose position p gives p mod num == 0 (num 0: p
// itself; num -1: always). The first step runs inside AddFPS. Main thread only.

#include <cstdint>
#include <functional>
#include <map>

#include "engine/component.h"

namespace Kavra::Game {

class CilpFPS final : public Engine::Component {
 public:
  // Registers the component type "CilpFPS" (scene files, the managed face).
  static void Register();

  // Calls action(i) for i = 0 … max-1; index 0 runs alone in the frame of the call (num ≠ 0).
  void AddFPS(int32_t max, int32_t num, std::function<void(int32_t)> action);
  // The list form over an enumeration: `next` calls the action with the next item and returns true, or
  // returns false at the end. A failure of `next` (a list changed during the run) ends the run.
  void AddFPSList(int32_t num, std::function<bool()> next);
  // Stops the run of that key; nothing for an unknown key.
  void StopFPS(int32_t name);

  int32_t id = 0;                                // the key of the next run
  std::map<int32_t, Engine::RoutineHandle> dic;  // running runs by key

 private:
  static bool WaitsAfter(int64_t position, int32_t num);
  void Record(int32_t key, Engine::RoutineHandle handle);
};

}  // namespace Kavra::Game
