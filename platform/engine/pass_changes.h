#pragma once
// PassChanges: a count of the engine changes that can alter which entries of a running pass still run — a
// scene object turning active or inactive in the hierarchy, an object's destruction starting, an object
// leaving the id table. Code that runs
// many entries of a pass in one go (a managed loop) compares the count after each entry and, when it moved,
// hands back so the rest of the pass is looked at again. Layers above add their own such changes.
//
// @warning Main thread only; read through its address by managed code, so it stays a plain 32-bit integer.

#include <cstdint>

namespace Engine {

struct PassChanges {
  static inline int32_t count = 0;
  static void Note() { ++count; }
};

}  // namespace Engine
