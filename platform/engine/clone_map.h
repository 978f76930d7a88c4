#pragma once
// Which copy a clone made of which original, for Component::RemapReferences: a reference into the cloned
// hierarchy should point at the copy, a reference outside it stays as it is.

#include <unordered_map>

#include "engine/object.h"
#include "engine/object_id.h"
#include "engine/object_ref.h"

namespace Engine {

class CloneMap {
 public:
  // The copy made of `original`, or null when it was not part of the clone.
  Object* Find(const Object& original) const {
    auto it = copies_.find(original.Id());
    return it != copies_.end() ? it->second : nullptr;
  }
  // The copy of `original` when there is one, else `original` itself.
  template <class T>
  T* Map(T* original) const {
    if (original == nullptr) return nullptr;
    Object* copy = Find(*original);
    return copy != nullptr ? dynamic_cast<T*>(copy) : original;
  }
  template <class T>
  ObjectRef<T> Map(const ObjectRef<T>& original) const {
    return ObjectRef<T>(Map(original.Get()));
  }
  void Add(const Object& original, Object& copy) { copies_[original.Id()] = &copy; }

 private:
  std::unordered_map<ObjectId, Object*> copies_;
};

}  // namespace Engine
