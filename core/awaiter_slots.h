#pragma once
// The 10,000 numbered slots behind ThreadMgr's awaiters.
//
//   Take            the lowest free slot, for one use; "ThreadMgr: ThreadTaskAwaiter is full!" when none
//   Complete        ends a use: records its failure, frees the slot and runs the continuation
//   OnCompleted     stores the continuation of a use, or runs it at once when the use has ended
//   IsCompleted / GetResult   what an awaiter asks
//
// A use is {index, generation}. The generation moves on when a use completes, so an awaiter of an ended use
// reads completed and never waits on, or resumes with, a later use of the same slot. Each slot has one atomic
// state word (generation and phase); OnCompleted and Complete hand the continuation over with compare-exchange
// on it, from any threads. Finding the lowest free slot is a bitmap scan under a spin lock.
//
// A slot stays taken until its continuation has returned, so the failure a use ended with is still there
// when the continuation asks GetResult. The failure stays readable until another use of the same slot fails.

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/owned_action.h"

namespace Kavra::Core {

class AwaiterSlots {
 public:
  static constexpr int32_t Size = 10000;
  static constexpr const char* FullMessage = "ThreadMgr: ThreadTaskAwaiter is full!";

  struct Use {
    int32_t index = -1;
    uint32_t generation = 0;
  };

  AwaiterSlots();
  // Drops stored continuations without running them.
  ~AwaiterSlots();
  AwaiterSlots(const AwaiterSlots&) = delete;
  AwaiterSlots& operator=(const AwaiterSlots&) = delete;

  // Takes the lowest free slot. Throws Engine::Exception (System.Exception) with FullMessage when all are
  // taken.
  [[nodiscard]] Use Take();

  // Completes `use` if it is still in flight and returns true; false for an ended use, an index outside
  // 0..Size-1 or a free slot. A failure is kept for GetResult (with the owner of the work that failed, for
  // Purge). Runs the continuations on the calling thread, in the order they were stored; an exception they
  // throw is logged to the engine's exception log.
  bool Complete(Use use, std::exception_ptr failure = nullptr, WorkOwner failureOwner = nullptr);
  // Completes whatever use of `index` is in flight; nothing for an index outside 0..Size-1 or a free slot.
  void Complete(int32_t index);

  // True once `use` has ended (and for a use that was never taken).
  bool IsCompleted(Use use) const;
  // Stores `continuation` to run when `use` completes and returns true; returns false, leaving it
  // untouched, when the use has ended already.
  bool TryOnCompleted(Use use, OwnedAction& continuation);
  // Stores `continuation`, or runs it now (logged like a stored one) when the use has ended already.
  void OnCompleted(Use use, OwnedAction continuation);
  // Rethrows the failure `use` completed with; returns for a use that succeeded or is still in flight.
  void GetResult(Use use) const;

  bool IsTaken(int32_t index) const;
  int32_t TakenCount() const;

  // Drops, without running, every stored continuation of `owner`; returns how many.
  std::size_t PurgeContinuations(WorkOwner owner);
  // Forgets the failures of work of `owner`.
  void PurgeFailures(WorkOwner owner);

 private:
  struct Continuation {
    OwnedAction action;
    std::unique_ptr<Continuation> next;
  };
  struct Slot {
    std::atomic<uint64_t> state{0};         // generation << 8 | phase
    std::unique_ptr<Continuation> waiting;  // written only by whoever moved the phase to Arming/Completing
    std::atomic<uint64_t> failedUse{0};     // generation + 1 of the use whose failure is stored; 0 none
  };
  struct Failure {
    std::exception_ptr error;
    WorkOwner owner;
  };
  static constexpr int Words = (Size + 63) / 64;

  Slot* Find(int32_t index) const;
  void Release(int32_t index);
  void LockBits() const;
  void UnlockBits() const;

  std::unique_ptr<Slot[]> slots_;
  mutable std::atomic_flag bitsLock_ = ATOMIC_FLAG_INIT;
  uint64_t bits_[Words] = {};  // 1: taken; the bits past Size are set for good
  int32_t taken_ = 0;
  mutable std::mutex failureMutex_;
  std::unordered_map<int32_t, Failure> failures_;
};

}  // namespace Kavra::Core
