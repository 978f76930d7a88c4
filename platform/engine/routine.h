#pragma once
// Routines: steps of work spread over frames, run by the frame loop on behalf of a component.
//
// A routine is an enumerator: MoveNext() runs it up to its next yield and tells whether it yielded (false:
// finished); Current() then says what to wait for. C++ code writes one as a step function
// (MakeRoutine); the runtime host implements Routine over a managed enumerator. Start one with
// Component::StartRoutine: its first step runs at once, inside the start.
//
// When a routine resumes (phases of FrameLoop::Step):
//   NextFrame       after the per-frame pass of the next frame
//   GameSeconds(s)  after the per-frame pass of the first later frame at which s seconds of scaled game time
//                   have passed (never while the time scale is 0)
//   RealSeconds(s)  likewise, measured on the loop's clock
//   FixedStep       after the next physics step
//   EndOfFrame      after the late pass of this frame (or the next frame, when yielded at end of frame)
//   Nested(r)       r is started at once; this routine resumes as soon as r finishes
//   Await(h)        resumes as soon as the routine h finishes (at once if it already has)
//   Until(f)        after the per-frame pass of the first later frame at which f() is true
// A routine that throws is ended, and the exception is logged with the component as context.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Engine {

class Routine;

// Names one started routine; stays safe to use after the routine ends.
struct RoutineHandle {
  uint64_t id = 0;  // 0: no routine
  constexpr bool IsNone() const { return id == 0; }
  friend constexpr bool operator==(RoutineHandle, RoutineHandle) = default;
};

// What a routine waits for after a step.
class Yield {
 public:
  enum class Kind : uint8_t { NextFrame, GameSeconds, RealSeconds, FixedStep, EndOfFrame, Nested, Await, Until };

  Yield() = default;  // NextFrame
  static Yield NextFrame() { return {}; }
  static Yield GameSeconds(float seconds) { return Yield(Kind::GameSeconds, seconds); }
  static Yield RealSeconds(float seconds) { return Yield(Kind::RealSeconds, seconds); }
  static Yield FixedStep() { return Yield(Kind::FixedStep, 0); }
  static Yield EndOfFrame() { return Yield(Kind::EndOfFrame, 0); }
  static Yield Nested(std::shared_ptr<Routine> routine);
  static Yield Await(RoutineHandle handle);
  static Yield Until(std::function<bool()> done);

  Kind GetKind() const { return kind_; }
  float Seconds() const { return seconds_; }
  const std::shared_ptr<Routine>& NestedRoutine() const { return nested_; }
  RoutineHandle AwaitedHandle() const { return awaited_; }
  const std::function<bool()>& Condition() const { return until_; }

 private:
  Yield(Kind kind, float seconds) : kind_(kind), seconds_(seconds) {}

  Kind kind_ = Kind::NextFrame;
  float seconds_ = 0;
  RoutineHandle awaited_;
  std::shared_ptr<Routine> nested_;
  std::function<bool()> until_;
};

class Routine {
 public:
  virtual ~Routine() = default;
  // Runs to the next yield. True: it yielded and Current() tells what to wait for; false: it finished.
  virtual bool MoveNext() = 0;
  // The instruction of the last yield; read once after each MoveNext() that returned true.
  virtual Yield Current() const = 0;
};

// The C++ form: `step(i)` runs step i (0, 1, 2 …) and returns what to wait for before step i + 1, or
// nothing to finish.
using RoutineStep = std::function<std::optional<Yield>(int step)>;
std::shared_ptr<Routine> MakeRoutine(RoutineStep step);

}  // namespace Engine
