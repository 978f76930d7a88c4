#pragma once
// Guid: a 128-bit value, laid out byte for byte as the managed System.Guid's ToByteArray() form, so a value
// crosses to managed code and back unchanged. Two GUIDs with the same 128 bits are the same GUID.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Kavra::Core {

struct Guid {
  std::array<uint8_t, 16> bytes{};

  // A random (version 4) GUID. Safe to call from any thread.
  static Guid NewGuid();
  static constexpr Guid Empty() { return {}; }

  constexpr bool IsEmpty() const {
    for (uint8_t b : bytes)
      if (b != 0) return false;
    return true;
  }
  // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case, as System.Guid.ToString() writes it.
  std::string ToString() const;
  size_t Hash() const;

  friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

}  // namespace Kavra::Core

template <>
struct std::hash<Kavra::Core::Guid> {
  size_t operator()(const Kavra::Core::Guid& guid) const noexcept { return guid.Hash(); }
};
