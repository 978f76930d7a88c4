/*
 * Keeps pending by-name calls as separately allocated entries and fires the due ones from Run,
 * which sends each as a message to its owner. Cancelling only marks an entry dead and Compact
 * erases it later, so a callback may add or cancel calls while Run is walking the vector.
 */
#include "engine/invoke_scheduler.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/component_access.h"
#include "engine/guarded_call.h"
#include "engine/log.h"

namespace Engine {
namespace {
// Float seconds from the caller meet double clocks; a due time this close counts as reached.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

void InvokeScheduler::Add(Component& owner, std::string method, double due, double interval, int64_t frame) {
  entries_.push_back(std::make_unique<Entry>(Entry{&owner, std::move(method), due, interval, frame}));
  ++ComponentAccess::InvokeCount(owner);
}

// Callers pass only live entries, as a second call would lower the owner's count and raise
// deadCount_ twice.
void InvokeScheduler::Kill(Entry& entry) {
  entry.dead = true;
  --ComponentAccess::InvokeCount(*entry.owner);
  ++deadCount_;
}

void InvokeScheduler::Cancel(const Component& owner) {
  for (auto& e : entries_)
    if (!e->dead && e->owner == &owner) Kill(*e);
  if (!running_) Compact();
}

void InvokeScheduler::Cancel(const Component& owner, std::string_view method) {
  for (auto& e : entries_)
    if (!e->dead && e->owner == &owner && e->method == method) Kill(*e);
  if (!running_) Compact();
}

bool InvokeScheduler::Has(const Component& owner, std::string_view method) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& e) { return !e->dead && e->owner == &owner && e->method == method; });
}

void InvokeScheduler::Run(double time, int64_t frame) {
  running_ = true;
  // Entries added by a callback land past this count and wait for a later run.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (e->dead || e->askedFrame >= frame || time + kTimeTolerance < e->due) continue;
    Component& owner = *e->owner;
    // Settled before the call, so a callback that cancels or queries its own method sees the new
    // state. A repeating entry advances from its due time, not from now: due 1.0 with interval
    // 0.5, run at 2.2, becomes 1.5 and fires again in the next run.
    if (e->interval < 0)
      Kill(*e);  // the entry's memory stays until compaction, so its method name outlives the call
    else
      e->due += e->interval;
    bool handled = true;
    try {
      CallbackScope scope;
      handled = owner.ReceiveMessage(e->method, {});
    } catch (...) {
      LogCallbackFailure(&owner);
    }
    if (!handled)
      Debug::LogError("Invoke of '" + e->method + "' on '" + owner.ToString() + "' found no such method.", &owner);
  }
  running_ = false;
  Compact();
}

void InvokeScheduler::Compact() {
  if (deadCount_ == 0) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->dead; }),
                 entries_.end());
  deadCount_ = 0;
}

void InvokeScheduler::Clear() {
  entries_.clear();
  deadCount_ = 0;
}

}  // namespace Engine
