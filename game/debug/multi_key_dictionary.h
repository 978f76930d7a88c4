#pragma once
// A map from an outer key to a map from an inner key to a value. Reading an absent outer key creates and
// keeps its empty inner map.

#include <map>

namespace Kavra::Game {

template <class Outer, class Inner, class Value>
class MultiKeyDictionary {
 public:
  std::map<Inner, Value>& operator[](const Outer& key) { return maps_[key]; }
  bool ContainsKey(const Outer& key) const { return maps_.count(key) != 0; }
  bool ContainsKey(const Outer& key, const Inner& inner) const {
    auto it = maps_.find(key);
    return it != maps_.end() && it->second.count(inner) != 0;
  }
  void Clear() { maps_.clear(); }

 private:
  std::map<Outer, std::map<Inner, Value>> maps_;
};

}  // namespace Kavra::Game
