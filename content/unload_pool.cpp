/*
 * Holds waiting entries in a list for their order and in a hash map from shared state to list
 * position for lookup. Both must change together; a list iterator stays valid while other elements
 * come and go, so the stored positions hold.
 */
#include "content/unload_pool.h"

namespace Vessa {

bool UnloadPool::Add(const std::shared_ptr<LoadBase>& entry) {
  if (!entry || Contains(*entry)) return false;
  entries_.push_back(entry);
  index_.emplace(&entry->SharedState(), std::prev(entries_.end()));
  return true;
}

bool UnloadPool::Remove(const LoadBase& entry) {
  auto found = index_.find(&entry.SharedState());
  if (found == index_.end()) return false;
  // The list node goes first, while the map still holds its iterator.
  entries_.erase(found->second);
  index_.erase(found);
  return true;
}

bool UnloadPool::ContainsBundle(std::string_view bundleName) const {
  for (const auto& entry : entries_)
    if (entry->BundleName == bundleName) return true;
  return false;
}

void UnloadPool::Clear() {
  entries_.clear();
  index_.clear();
}

std::vector<std::string> UnloadPool::BundleNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& entry : entries_) names.push_back(entry->BundleName);
  return names;
}

}  // namespace Vessa
