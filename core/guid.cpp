#include "core/guid.h"

#include <cstring>
#include <random>

namespace Kavra::Core {

Guid Guid::NewGuid() {
  // One generator per thread, seeded from the system's entropy source: no lock, no shared state.
  thread_local std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  Guid guid;
  const uint64_t high = generator();
  const uint64_t low = generator();
  std::memcpy(guid.bytes.data(), &high, 8);
  std::memcpy(guid.bytes.data() + 8, &low, 8);
  // Version 4 sits in the high nibble of the third field (stored little-endian: byte 7); the RFC 4122
  // variant in byte 8.
  guid.bytes[7] = static_cast<uint8_t>((guid.bytes[7] & 0x0F) | 0x40);
  guid.bytes[8] = static_cast<uint8_t>((guid.bytes[8] & 0x3F) | 0x80);
  return guid;
}

std::string Guid::ToString() const {
  // The first three fields are little-endian in the byte form; the text shows them most significant first.
  static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    const uint8_t b = bytes[order[i]];
    text += digits[b >> 4];
    text += digits[b & 0x0F];
  }
  return text;
}

size_t Guid::Hash() const {
  uint64_t high = 0;
  uint64_t low = 0;
  std::memcpy(&high, bytes.data(), 8);
  std::memcpy(&low, bytes.data() + 8, 8);
  // Random bits already; one multiply mixes the halves well enough for a hash table.
  return static_cast<size_t>((high ^ (low * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull);
}

}  // namespace Kavra::Core
