#pragma once
// A set of up to 32 layers as a bit mask. Standard layout (one int32 `value`): the managed mirror has the
// same field and is passed by value across the runtime boundary.

#include <cstdint>
#include <type_traits>

namespace Engine {

struct LayerMask {
  int32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(int32_t mask) : value(mask) {}  // implicit both ways, as masks are used as integers
  constexpr operator int32_t() const { return value; }

  static constexpr LayerMask Everything() { return LayerMask(-1); }
  static constexpr LayerMask Nothing() { return LayerMask(0); }
  // The mask of one layer; layers outside [0, 31] give the empty mask.
  static constexpr LayerMask Of(int layer) {
    return layer < 0 || layer > 31 ? LayerMask(0) : LayerMask(static_cast<int32_t>(uint32_t{1} << layer));
  }
  constexpr bool Contains(int layer) const { return (value & Of(layer).value) != 0; }
};

static_assert(sizeof(LayerMask) == 4 && std::is_standard_layout_v<LayerMask> &&
              std::is_trivially_copyable_v<LayerMask>);

}  // namespace Engine
