#pragma once
// A waiting pool of bundle entries: each bundle at most once, kept in the order it was added. Bundles are
// told apart by their entries' shared state rather than by file name, so that a package initialised again
// after a teardown never confuses its new entry with an old one of the same name still waiting.

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/load_base.h"

namespace Vessa {

class UnloadPool {
 public:
  // False (and nothing changes) when the entry is there already.
  bool Add(const std::shared_ptr<LoadBase>& entry);
  bool Remove(const LoadBase& entry);
  bool Contains(const LoadBase& entry) const { return index_.count(&entry.SharedState()) != 0; }
  bool ContainsBundle(std::string_view bundleName) const;
  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  void Clear();

  // In the order added.
  std::vector<std::shared_ptr<LoadBase>> Snapshot() const { return {entries_.begin(), entries_.end()}; }
  std::vector<std::string> BundleNames() const;

 private:
  std::list<std::shared_ptr<LoadBase>> entries_;
  std::unordered_map<const LoadBase::BundleState*, std::list<std::shared_ptr<LoadBase>>::iterator> index_;
};

}  // namespace Vessa
