/*
 * Hands out slot indexes for single uses and passes each use's continuations from the threads that
 * store them to the one that completes it. The spin-locked bitmap says which index is free, a
 * slot's atomic state word says who may touch its continuation list, and failureMutex_ covers the
 * stored failures. A use goes from Take through TryOnCompleted to Complete, which publishes the
 * next generation, runs the list and only then gives the index back. Late calls with an ended Use
 * find another generation and leave the current use alone.
 */
#include "core/awaiter_slots.h"

#include <bit>
#include <thread>
#include <vector>

#include "core/guarded_work.h"
#include "engine/exception.h"

namespace Kavra::Core {

namespace {

// Phases of a slot's state word.
enum Phase : uint64_t {
  Free = 0,        // no use in flight (never taken at this generation, or its use has just ended)
  Taken = 1,       // a use in flight, no continuation
  Arming = 2,      // a continuation is being stored or dropped
  Armed = 3,       // a use in flight with continuations
  Completing = 4,  // a completer owns the slot until it publishes the next generation
};

// Generation 3 in phase Armed packs to 3 << 8 | 3 = 771, so one compare-exchange checks and
// changes both parts together.
constexpr uint64_t Pack(uint32_t generation, Phase phase) { return (uint64_t{generation} << 8) | phase; }
constexpr uint32_t GenerationOf(uint64_t state) { return static_cast<uint32_t>(state >> 8); }
constexpr Phase PhaseOf(uint64_t state) { return static_cast<Phase>(state & 0xff); }

// The hand-overs spin only while another thread moves a few pointers.
void Pause(int& spins) {
  // The first 63 calls of one wait keep the processor; from the 64th on the thread yields, so that
  // a descheduled peer can finish its hand-over.
  if (++spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  } else {
    std::this_thread::yield();
  }
}

}  // namespace

AwaiterSlots::AwaiterSlots() : slots_(std::make_unique<Slot[]>(Size)) {
  // Size 10000 needs 157 words, and the last has 10000 - 156 * 64 = 16 real slots. Its bits 16 to
  // 63 start as taken, which keeps Take inside the array.
  constexpr int usedInLast = Size - (Words - 1) * 64;
  if constexpr (usedInLast < 64) bits_[Words - 1] = ~uint64_t{0} << usedInLast;
}

AwaiterSlots::~AwaiterSlots() = default;

AwaiterSlots::Slot* AwaiterSlots::Find(int32_t index) const {
  return index >= 0 && index < Size ? &slots_[index] : nullptr;
}

void AwaiterSlots::LockBits() const {
  int spins = 0;
  while (bitsLock_.test_and_set(std::memory_order_acquire))
    while (bitsLock_.test(std::memory_order_relaxed)) Pause(spins);
}

void AwaiterSlots::UnlockBits() const { bitsLock_.clear(std::memory_order_release); }

AwaiterSlots::Use AwaiterSlots::Take() {
  LockBits();
  for (int w = 0; w < Words; ++w) {
    if (bits_[w] == ~uint64_t{0}) continue;
    // The number of low set bits is the position of the first clear one: bits 0 to 4 set in word 2
    // give bit 5 and index 133.
    const int bit = std::countr_one(bits_[w]);
    bits_[w] |= uint64_t{1} << bit;
    ++taken_;
    const int32_t index = w * 64 + bit;
    Slot& slot = slots_[index];
    // The generation is carried over, not advanced: Complete moved it on when the previous use
    // ended, before Release cleared the bit.
    const uint32_t generation = GenerationOf(slot.state.load(std::memory_order_acquire));
    slot.state.store(Pack(generation, Taken), std::memory_order_release);
    UnlockBits();
    return {index, generation};
  }
  UnlockBits();
  throw Engine::Exception(FullMessage);
}

void AwaiterSlots::Release(int32_t index) {
  LockBits();
  bits_[index / 64] &= ~(uint64_t{1} << (index % 64));
  --taken_;
  UnlockBits();
}

bool AwaiterSlots::Complete(Use use, std::exception_ptr failure, WorkOwner failureOwner) {
  Slot* slot = Find(use.index);
  if (!slot) return false;
  uint64_t state = slot->state.load(std::memory_order_acquire);
  int spins = 0;
  for (;;) {
    if (GenerationOf(state) != use.generation) return false;
    const Phase phase = PhaseOf(state);
    if (phase == Free || phase == Completing) return false;
    if (phase == Arming) {
      Pause(spins);
      state = slot->state.load(std::memory_order_acquire);
      continue;
    }
    // A failed exchange, spurious or real, reloads state, so the loop checks generation and phase
    // again before another try. Only one caller can win a given use.
    if (slot->state.compare_exchange_weak(state, Pack(use.generation, Completing), std::memory_order_acq_rel,
                                          std::memory_order_acquire))
      break;
  }
  // The slot is ours until the next generation is published.
  if (failure) {
    std::lock_guard lock(failureMutex_);
    failures_[use.index] = {std::move(failure), failureOwner};
    // Stored before the new generation is published, so a thread that sees the use ended also
    // finds its failure. The added 1 keeps generation 0 apart from "none".
    slot->failedUse.store(uint64_t{use.generation} + 1, std::memory_order_release);
  }
  std::unique_ptr<Continuation> waiting = std::move(slot->waiting);
  // Published before the continuations run, since one of them may call OnCompleted on this same
  // use. Were the phase still Completing, TryOnCompleted would spin forever on this very thread.
  slot->state.store(Pack(use.generation + 1, Free), std::memory_order_release);
  for (Continuation* c = waiting.get(); c; c = c->next.get())
    if (c->action.action) RunGuarded(c->action.action);
  waiting.reset();
  // Comes last so that a Take made inside a continuation gets another index and its failure can't
  // replace this one.
  Release(use.index);
  return true;
}

void AwaiterSlots::Complete(int32_t index) {
  const Slot* slot = Find(index);
  if (!slot) return;
  const uint32_t generation = GenerationOf(slot->state.load(std::memory_order_acquire));
  int spins = 0;
  // Only the use in flight now: once its generation has moved on, a later use is none of this call's business.
  for (;;) {
    const uint64_t state = slot->state.load(std::memory_order_acquire);
    const Phase phase = PhaseOf(state);
    if (GenerationOf(state) != generation || phase == Free || phase == Completing) return;
    if (Complete(Use{index, generation})) return;
    Pause(spins);  // lost a race with a hand-over; look again
  }
}

bool AwaiterSlots::IsCompleted(Use use) const {
  const Slot* slot = Find(use.index);
  if (!slot) return true;
  const uint64_t state = slot->state.load(std::memory_order_acquire);
  return GenerationOf(state) != use.generation || PhaseOf(state) == Free;
}

bool AwaiterSlots::TryOnCompleted(Use use, OwnedAction& continuation) {
  Slot* slot = Find(use.index);
  if (!slot) return false;
  uint64_t state = slot->state.load(std::memory_order_acquire);
  int spins = 0;
  for (;;) {
    if (GenerationOf(state) != use.generation) return false;
    const Phase phase = PhaseOf(state);
    if (phase == Free) return false;
    if (phase == Arming || phase == Completing) {
      // Completing: the completer has taken (or is taking) the continuations; once it publishes the next
      // generation this one is ended, and the caller runs the continuation itself.
      Pause(spins);
      state = slot->state.load(std::memory_order_acquire);
      continue;
    }
    if (!slot->state.compare_exchange_weak(state, Pack(use.generation, Arming), std::memory_order_acq_rel,
                                           std::memory_order_acquire))
      continue;
    auto node = std::make_unique<Continuation>();
    node->action = std::move(continuation);
    // Appending at the tail keeps the order of storing, in which Complete walks the list.
    std::unique_ptr<Continuation>* tail = &slot->waiting;
    while (*tail) tail = &(*tail)->next;
    *tail = std::move(node);
    slot->state.store(Pack(use.generation, Armed), std::memory_order_release);
    return true;
  }
}

void AwaiterSlots::OnCompleted(Use use, OwnedAction continuation) {
  if (TryOnCompleted(use, continuation)) return;
  if (continuation.action) RunGuarded(continuation.action);
}

void AwaiterSlots::GetResult(Use use) const {
  const Slot* slot = Find(use.index);
  if (!slot) return;
  const uint64_t failed = uint64_t{use.generation} + 1;
  if (slot->failedUse.load(std::memory_order_acquire) != failed) return;
  std::exception_ptr error;
  {
    std::lock_guard lock(failureMutex_);
    // Checked again under the lock, because PurgeFailures or a later failing use may have changed
    // the entry meanwhile. Success leaves old entries in place: after generation 4 fails,
    // failedUse is 5, while a successful generation 5 looks for 6 and returns.
    if (slot->failedUse.load(std::memory_order_relaxed) != failed) return;
    auto it = failures_.find(use.index);
    if (it == failures_.end()) return;
    error = it->second.error;
  }
  std::rethrow_exception(error);
}

// Reads the bitmap, not the phase: while continuations run, the slot still counts as taken
// although IsCompleted is already true for its use.
bool AwaiterSlots::IsTaken(int32_t index) const {
  if (!Find(index)) return false;
  LockBits();
  const bool taken = (bits_[index / 64] >> (index % 64)) & 1;
  UnlockBits();
  return taken;
}

int32_t AwaiterSlots::TakenCount() const {
  LockBits();
  const int32_t taken = taken_;
  UnlockBits();
  return taken;
}

std::size_t AwaiterSlots::PurgeContinuations(WorkOwner owner) {
  std::vector<std::unique_ptr<Continuation>> dropped;
  for (int32_t i = 0; i < Size; ++i) {
    Slot& slot = slots_[i];
    uint64_t state = slot.state.load(std::memory_order_acquire);
    int spins = 0;
    // A slot in Completing is passed over: its completer already owns the list and will still run
    // it.
    while (PhaseOf(state) == Armed || PhaseOf(state) == Arming) {
      if (PhaseOf(state) == Arming) {
        Pause(spins);
        state = slot.state.load(std::memory_order_acquire);
        continue;
      }
      const uint32_t generation = GenerationOf(state);
      if (!slot.state.compare_exchange_weak(state, Pack(generation, Arming), std::memory_order_acq_rel,
                                            std::memory_order_acquire))
        continue;
      std::unique_ptr<Continuation>* link = &slot.waiting;
      while (*link) {
        if ((*link)->action.owner == owner) {
          // Unlinking does not advance link, which then leads to the following node, so neighbours
          // of the same owner are both dropped.
          std::unique_ptr<Continuation> node = std::move(*link);
          *link = std::move(node->next);
          dropped.push_back(std::move(node));
        } else {
          link = &(*link)->next;
        }
      }
      slot.state.store(Pack(generation, slot.waiting ? Armed : Taken), std::memory_order_release);
      break;
    }
  }
  return dropped.size();  // the dropped work is released here, outside every hand-over
}

void AwaiterSlots::PurgeFailures(WorkOwner owner) {
  std::lock_guard lock(failureMutex_);
  for (auto it = failures_.begin(); it != failures_.end();) {
    if (it->second.owner == owner) {
      slots_[it->first].failedUse.store(0, std::memory_order_release);
      it = failures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Kavra::Core
