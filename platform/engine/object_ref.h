#pragma once
// ObjectRef<T>: a weak reference to an engine object by id. Get() gives the object while it is alive and
// null once it is destroyed, so code that keeps objects across frames never holds a dangling pointer.
// O(1) per resolve.

#include <cstddef>
#include <type_traits>

#include "engine/object.h"

namespace Engine {

template <class T>
class ObjectRef {
  static_assert(std::is_base_of_v<Object, T>, "ObjectRef needs an engine object type");

 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(T* object) : id_(object != nullptr && Object::IsAlive(object) ? object->Id() : ObjectId{}) {}
  ObjectRef(T& object) : ObjectRef(&object) {}
  template <class U, std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>, int> = 0>
  ObjectRef(const ObjectRef<U>& other) : id_(other.Id()) {}

  // A reference from an id of unknown type: none unless the id names a live T.
  static ObjectRef FromId(ObjectId id) { return ObjectRef(dynamic_cast<T*>(Object::Find(id))); }

  T* Get() const {
    Object* object = Object::Find(id_);
    return object != nullptr ? static_cast<T*>(object) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.id_ == b.id_; }

 private:
  ObjectId id_;
};

}  // namespace Engine
