#include "ui/event_trigger.h"

#include <algorithm>

namespace Engine::UI {

EventTrigger::Entry& EventTrigger::AddEntry(EventKind kind) {
  return *entries_.emplace_back(std::make_shared<Entry>(kind));
}

bool EventTrigger::RemoveEntry(const Entry& entry) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.get() == &entry; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

void EventTrigger::Run(EventKind kind, BaseEventData& data) {
  // Callbacks may change the entry list: run a snapshot that keeps every entry alive until it is done, and
  // skip entries removed before their turn.
  std::vector<std::shared_ptr<Entry>> matching;
  for (const auto& e : entries_)
    if (e->kind == kind) matching.push_back(e);
  for (const auto& e : matching)
    if (std::find(entries_.begin(), entries_.end(), e) != entries_.end()) e->callback.Invoke(data);
}

}  // namespace Engine::UI
