#pragma once
// The engine object a managed wrapper names by its packed engine id, for internal calls: a wrapper whose
// object is gone (or is of another type) is a System.NullReferenceException, never a touch of freed memory.

#include <cstdint>

#include "engine/exception.h"
#include "engine/object.h"
#include "engine/object_id.h"

namespace Runtime {

template <class T>
T& LiveObject(uint64_t packedId) {
  auto* object = dynamic_cast<T*>(Engine::Object::Find(Engine::ObjectId::FromPacked(packedId)));
  if (object == nullptr)
    throw Engine::Exception::NullReference("The engine object behind this wrapper no longer exists.");
  return *object;
}

}  // namespace Runtime
