#pragma once
// The identity of an engine object: a slot index and the slot's generation. A destroyed object's slot gets a
// new generation, so an old id never resolves to whatever takes the slot next.

#include <cstdint>
#include <functional>

namespace Engine {

struct ObjectId {
  uint32_t index = 0;  // slot + 1; 0 is no object
  uint32_t generation = 0;

  constexpr bool IsNone() const { return index == 0; }
  // One 64-bit key (generation in the high half), for tables keyed by engine id.
  constexpr uint64_t Packed() const { return (static_cast<uint64_t>(generation) << 32) | index; }
  static constexpr ObjectId FromPacked(uint64_t packed) {
    return {static_cast<uint32_t>(packed & 0xffffffffu), static_cast<uint32_t>(packed >> 32)};
  }
  friend constexpr bool operator==(ObjectId, ObjectId) = default;
};

}  // namespace Engine

template <>
struct std::hash<Engine::ObjectId> {
  size_t operator()(Engine::ObjectId id) const noexcept { return std::hash<uint64_t>()(id.Packed()); }
};
