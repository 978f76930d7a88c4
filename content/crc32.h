#pragma once
// CRC-32/MPEG-2, the checksum of content files: polynomial 0x04C11DB7, most significant bit first,
// initial register 0xFFFFFFFF, no final XOR. Results are written in decimal in the version and CRC logs.
// Runs with carry-less multiply folding where the CPU has it, slicing-by-16 tables otherwise.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Vessa {

// Entry i: the register after shifting byte i, placed in the top eight bits, through eight steps of the
// polynomial (entry 1 is the polynomial itself).
constexpr std::array<uint32_t, 256> MakeCrc32Mpeg2Table(uint32_t polynomial = 0x04C11DB7u) {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ polynomial : r << 1;
    table[i] = r;
  }
  return table;
}

class Crc32Mpeg2 {
 public:
  static constexpr uint32_t Polynomial = 0x04C11DB7u;
  static constexpr uint32_t Initial = 0xFFFFFFFFu;
  static constexpr std::array<uint32_t, 256> Table = MakeCrc32Mpeg2Table(Polynomial);

  // Streaming form: feed chunks in order; Value() after any number of them equals the one-shot result
  // of their concatenation.
  void Update(std::span<const uint8_t> bytes) { state_ = Update(state_, bytes); }
  void Update(std::string_view text) { Update(AsBytes(text)); }
  uint32_t Value() const { return state_; }
  void Reset() { state_ = Initial; }

  // One-shot form.
  static uint32_t Compute(std::span<const uint8_t> bytes) { return Update(Initial, bytes); }
  static uint32_t Compute(std::string_view text) { return Compute(AsBytes(text)); }

  // Advances a raw register over bytes.
  static uint32_t Update(uint32_t state, std::span<const uint8_t> bytes);

 private:
  static std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
  uint32_t state_ = Initial;
};

}  // namespace Vessa
