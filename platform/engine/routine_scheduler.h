#pragma once
// Runs started routines for the frame loop (see engine/routine.h for when each yield resumes).

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/routine.h"

namespace Engine {

class Component;

class RoutineScheduler {
 public:
  RoutineHandle Start(Component& owner, std::shared_ptr<Routine> routine);
  void Stop(RoutineHandle handle);
  void Stop(const Component& owner, const Routine& enumerator);
  void StopAll(const Component& owner);
  void StopWhere(const Component& owner, const std::function<bool(const Routine&)>& match);
  bool IsRunning(RoutineHandle handle) const { return byId_.count(handle.id) != 0; }
  size_t Count() const { return byId_.size(); }

  // Phases of a frame.
  void RunFixedPass();
  void RunFramePass();
  void RunEndOfFramePass();
  // Drops every routine without running anything (engine reset).
  void Clear();

 private:
  enum class Wait : uint8_t { None, Frame, GameTime, RealTime, Fixed, EndOfFrame, Routine, Condition };
  struct State {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::shared_ptr<Routine> routine;
    Wait wait = Wait::None;
    int64_t mark = 0;          // the counter value when it yielded (frame, fixed step or end-of-frame pass)
    double until = 0;          // game or real time to resume at
    uint64_t awaited = 0;      // the routine it waits for
    uint64_t nestedChild = 0;  // a routine it started by yielding Nested (stopped with it)
    std::function<bool()> condition;
    std::vector<uint64_t> waiters;
    bool dead = false;
  };

  State* Find(uint64_t id) const;
  State& Make(Component& owner, std::shared_ptr<Routine> routine);
  // Runs steps until the routine waits for something or ends.
  void Advance(State& state);
  // Ends a routine; waiters resume at once when it completed, next frame when it was stopped.
  void Finish(State& state, bool completed);
  void Kill(State& state);
  bool Ready(const State& state) const;
  void Compact();

  std::vector<std::unique_ptr<State>> states_;
  std::unordered_map<uint64_t, State*> byId_;
  uint64_t nextId_ = 1;
  int64_t endOfFramePasses_ = 0;
  size_t deadCount_ = 0;
  int busy_ = 0;  // passes and steps under way; dead states are freed only at 0
};

}  // namespace Engine
