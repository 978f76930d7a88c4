/*
 * Drives routines as a small state machine: Start registers a State and runs it at once through
 * Advance, which steps it until it must wait or ends. The three passes scan states_ for waits that
 * have come due and advance those, while Finish wakes the waiters of an ended routine directly.
 * Since steps can start and stop other routines, ended states are only marked dead, and Compact
 * frees them once busy_ is back to 0. byId_ lists just the live ones.
 */
#include "engine/routine_scheduler.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/component_access.h"
#include "engine/engine_state.h"
#include "engine/guarded_call.h"
#include "engine/log.h"

namespace Engine {
namespace {

// Absorbs rounding in accumulated times: a wait due at 2.0 is met when the clock reads 1.9999995.
constexpr double kTimeTolerance = 1e-6;  // see InvokeScheduler

void LogRoutineFailure(const Component* owner) { LogCallbackFailure(owner); }

const FrameTimes& Times() { return EngineState::Get().loop.Times(); }

}  // namespace

RoutineScheduler::State* RoutineScheduler::Find(uint64_t id) const {
  auto it = byId_.find(id);
  return it != byId_.end() ? it->second : nullptr;
}

// The State lives on the heap, so references to it survive states_ growing when a step starts more
// routines.
RoutineScheduler::State& RoutineScheduler::Make(Component& owner, std::shared_ptr<Routine> routine) {
  auto state = std::make_unique<State>();
  state->id = nextId_++;
  state->owner = &owner;
  state->routine = std::move(routine);
  State& result = *state;
  states_.push_back(std::move(state));
  byId_.emplace(result.id, &result);
  ++ComponentAccess::RoutineCount(owner);
  return result;
}

RoutineHandle RoutineScheduler::Start(Component& owner, std::shared_ptr<Routine> routine) {
  State& state = Make(owner, std::move(routine));
  // Taken before the first step, in which the routine may already end; the handle then names
  // nothing running.
  RoutineHandle handle{state.id};
  Advance(state);
  return handle;
}

void RoutineScheduler::Advance(State& s) {
  // States (and their enumerators) are freed only when nothing runs, so `s` outlives its own step.
  struct Busy {
    int& depth;
    explicit Busy(int& d) : depth(d) { ++depth; }
    ~Busy() { --depth; }
  } busy(busy_);
  CallbackScope scope;
  for (;;) {
    bool more = false;
    try {
      more = s.routine->MoveNext();
    } catch (...) {
      LogRoutineFailure(s.owner);
      more = false;
    }
    if (s.dead) return;  // it stopped itself (or its owner went) during the step
    Yield next;
    if (more) {
      try {
        next = s.routine->Current();
      } catch (...) {
        LogRoutineFailure(s.owner);
        more = false;
      }
    }
    if (!more) {
      // A routine that threw ends here as completed too, so its waiters resume at once.
      Finish(s, true);
      return;
    }
    const FrameTimes& t = Times();
    // The frame-based waits need a frame count above this mark: after a yield in frame 7, frame 8
    // is the earliest to resume.
    s.mark = t.frameCount;
    switch (next.GetKind()) {
      case Yield::Kind::NextFrame: s.wait = Wait::Frame; return;
      case Yield::Kind::GameSeconds:
        s.wait = Wait::GameTime;
        // Negative seconds count as 0, which still waits for a later frame.
        s.until = t.time + std::max(0.0f, next.Seconds());
        return;
      case Yield::Kind::RealSeconds:
        s.wait = Wait::RealTime;
        s.until = EngineState::Get().loop.RealTimeSinceStartup() + std::max(0.0f, next.Seconds());
        return;
      case Yield::Kind::FixedStep:
        s.wait = Wait::Fixed;
        s.mark = t.fixedStepCount;
        return;
      case Yield::Kind::EndOfFrame:
        s.wait = Wait::EndOfFrame;
        // The pass raises its counter before scanning: a yield before pass 5 stores 4 and resumes
        // in it, one made during pass 5 stores 5 and waits for pass 6.
        s.mark = endOfFramePasses_;
        return;
      case Yield::Kind::Until:
        // An empty condition could not be called, so it waits one frame instead.
        s.wait = next.Condition() ? Wait::Condition : Wait::Frame;
        s.condition = next.Condition();
        return;
      case Yield::Kind::Nested: {
        if (!next.NestedRoutine()) {
          s.wait = Wait::Frame;
          return;
        }
        State& child = Make(*s.owner, next.NestedRoutine());
        // The link is in place before the child runs, because a child that ends in its first step
        // looks for its waiters then.
        s.wait = Wait::Routine;
        s.awaited = child.id;
        s.nestedChild = child.id;
        child.waiters.push_back(s.id);
        // If the child finishes in its first step it resumes this routine from inside; nothing more here.
        Advance(child);
        return;
      }
      case Yield::Kind::Await: {
        State* target = Find(next.AwaitedHandle().id);
        // Awaiting itself could never end, so it is skipped like an ended routine.
        if (target == nullptr || target == &s) continue;  // finished already: go on at once
        s.wait = Wait::Routine;
        s.awaited = target->id;
        target->waiters.push_back(s.id);
        return;
      }
    }
  }
}

// Leaving byId_ makes Find miss the state from here on, though its memory stays until Compact.
void RoutineScheduler::Kill(State& s) {
  s.dead = true;
  s.wait = Wait::None;
  s.condition = nullptr;
  byId_.erase(s.id);
  --ComponentAccess::RoutineCount(*s.owner);
  ++deadCount_;
}

void RoutineScheduler::Finish(State& s, bool completed) {
  if (s.dead) return;
  // Killed before the nested child is stopped, so the child's Finish no longer finds this routine
  // as a waiter to resume.
  Kill(s);
  if (!completed && s.nestedChild != 0)
    if (State* child = Find(s.nestedChild)) Finish(*child, false);
  std::vector<uint64_t> waiters = std::move(s.waiters);
  for (uint64_t id : waiters) {
    // Looked up afresh for each id, as advancing one waiter may have stopped another.
    State* w = Find(id);
    if (w == nullptr || w->wait != Wait::Routine || w->awaited != s.id) continue;
    w->awaited = 0;
    w->nestedChild = 0;
    if (completed) {
      w->wait = Wait::None;
      Advance(*w);
    } else {
      // A stopped routine never completes; its waiter goes on next frame rather than wait forever.
      w->wait = Wait::Frame;
      w->mark = Times().frameCount;
    }
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (State* s = Find(handle.id)) Finish(*s, false);
  if (busy_ == 0) Compact();
}

void RoutineScheduler::Stop(const Component& owner, const Routine& enumerator) {
  for (size_t i = 0; i < states_.size(); ++i) {
    State& s = *states_[i];
    if (!s.dead && s.owner == &owner && s.routine.get() == &enumerator) Finish(s, false);
  }
  if (busy_ == 0) Compact();
}

void RoutineScheduler::StopWhere(const Component& owner, const std::function<bool(const Routine&)>& match) {
  // Holding busy_ up keeps a Stop made inside `match` from compacting states_ under this loop.
  ++busy_;  // `match` is foreign code
  CallbackScope scope;
  for (size_t i = 0; i < states_.size(); ++i) {
    State& s = *states_[i];
    if (s.dead || s.owner != &owner) continue;
    bool matches = false;
    try {
      matches = match(*s.routine);
    } catch (...) {
      LogRoutineFailure(s.owner);
    }
    if (matches) Finish(s, false);
  }
  --busy_;
  if (busy_ == 0) Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (size_t i = 0; i < states_.size(); ++i) {
    State& s = *states_[i];
    if (!s.dead && s.owner == &owner) Finish(s, false);
  }
  if (busy_ == 0) Compact();
}

// Fixed, end-of-frame and routine waits answer false here; their own passes or Finish resume them.
bool RoutineScheduler::Ready(const State& s) const {
  const FrameTimes& t = Times();
  switch (s.wait) {
    case Wait::Frame: return t.frameCount > s.mark;
    case Wait::GameTime: return t.frameCount > s.mark && t.time + kTimeTolerance >= s.until;
    case Wait::RealTime:
      return t.frameCount > s.mark && EngineState::Get().loop.RealTimeSinceStartup() + kTimeTolerance >= s.until;
    case Wait::Condition: return t.frameCount > s.mark && s.condition();
    default: return false;
  }
}

void RoutineScheduler::RunFramePass() {
  ++busy_;
  // Routines started during the pass land beyond `count` and have to wait for a later pass.
  const size_t count = states_.size();
  for (size_t i = 0; i < count; ++i) {
    State& s = *states_[i];
    if (s.dead) continue;
    bool ready = false;
    try {
      ready = Ready(s);
    } catch (...) {  // a throwing condition ends its routine
      LogRoutineFailure(s.owner);
      Finish(s, true);
      continue;
    }
    if (ready) {
      s.wait = Wait::None;
      Advance(s);
    }
  }
  --busy_;
  Compact();
}

void RoutineScheduler::RunFixedPass() {
  ++busy_;
  const int64_t step = Times().fixedStepCount;
  const size_t count = states_.size();
  for (size_t i = 0; i < count; ++i) {
    State& s = *states_[i];
    if (!s.dead && s.wait == Wait::Fixed && step > s.mark) {
      s.wait = Wait::None;
      Advance(s);
    }
  }
  --busy_;
  Compact();
}

void RoutineScheduler::RunEndOfFramePass() {
  ++busy_;
  ++endOfFramePasses_;
  const size_t count = states_.size();
  for (size_t i = 0; i < count; ++i) {
    State& s = *states_[i];
    if (!s.dead && s.wait == Wait::EndOfFrame && endOfFramePasses_ > s.mark) {
      s.wait = Wait::None;
      Advance(s);
    }
  }
  --busy_;
  Compact();
}

void RoutineScheduler::Compact() {
  if (deadCount_ == 0 || busy_ > 0) return;
  states_.erase(std::remove_if(states_.begin(), states_.end(), [](const auto& s) { return s->dead; }), states_.end());
  deadCount_ = 0;
}

// nextId_ keeps counting, so a handle from before the reset cannot match a routine started after
// it.
void RoutineScheduler::Clear() {
  byId_.clear();
  states_.clear();
  deadCount_ = 0;
}

}  // namespace Engine
