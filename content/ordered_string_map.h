#pragma once
// OrderedStringMap<V>: a string-keyed map that iterates in insertion order, for the update's per-package
// and per-file tables, whose order decides which package and file is handled first. Lookups are hashed.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/string_hash.h"

namespace Vessa {

template <class V>
class OrderedStringMap {
 public:
  using Entry = std::pair<std::string, V>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  // The value of key, inserted at the end (value-initialised) when missing.
  V& operator[](std::string_view key) {
    if (V* found = Find(key)) return *found;
    index_.emplace(std::string(key), entries_.size());
    entries_.emplace_back(std::string(key), V{});
    return entries_.back().second;
  }
  // Inserts or replaces; a replaced key keeps its place.
  V& Set(std::string_view key, V value) { return (*this)[key] = std::move(value); }

  V* Find(std::string_view key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(std::string_view key) const { return index_.find(key) != index_.end(); }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  StringMap<size_t> index_;
};

}  // namespace Vessa
