#pragma once
// ThreadTaskAwaiter: what ThreadMgr's queue calls return; one use of one of its awaiter slots.
//
// It is its own awaiter (GetAwaiter returns itself) and works with co_await too:
//   co_await ThreadMgr::QueueOnOtherThread(work);   // resumes on the thread that completed the slot
// IsCompleted is true once the use has ended, so awaiting an ended use resumes at once; GetResult rethrows
// the failure of the queued action, if it threw. A default-made awaiter has no slot and reads completed.

#include <coroutine>
#include <cstdint>

#include "core/awaiter_slots.h"

namespace Kavra::Core {

class ThreadTaskAwaiter {
 public:
  ThreadTaskAwaiter() = default;
  ThreadTaskAwaiter(AwaiterSlots& slots, AwaiterSlots::Use use) : slots_(&slots), use_(use) {}

  // The slot's number (-1 for none) and the use's generation.
  int32_t Index() const { return use_.index; }
  uint32_t Generation() const { return use_.generation; }
  AwaiterSlots::Use SlotUse() const { return use_; }

  ThreadTaskAwaiter GetAwaiter() const { return *this; }
  bool IsCompleted() const { return !slots_ || slots_->IsCompleted(use_); }
  // Runs `continuation` when the use completes, on the completing thread; at once on the calling thread when
  // it has completed already.
  void OnCompleted(OwnedAction continuation) const {
    if (slots_)
      slots_->OnCompleted(use_, std::move(continuation));
    else if (continuation.action)
      continuation.action();
  }
  // Rethrows the failure of the queued action; returns when it succeeded (or has not run yet).
  void GetResult() const {
    if (slots_) slots_->GetResult(use_);
  }

  bool await_ready() const { return IsCompleted(); }
  bool await_suspend(std::coroutine_handle<> waiting) const {
    OwnedAction resume([waiting] { waiting.resume(); });
    return slots_ && slots_->TryOnCompleted(use_, resume);
  }
  void await_resume() const { GetResult(); }

 private:
  AwaiterSlots* slots_ = nullptr;
  AwaiterSlots::Use use_;
};

}  // namespace Kavra::Core
