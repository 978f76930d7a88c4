#pragma once
// The block kernels behind XorCipher::Apply; tests check each against a byte loop.

#include <cstddef>
#include <cstdint>

namespace Vessa::xor_kernels {

// Bytes handled per step; the pattern holds the key repeated over key length + kBlock bytes.
inline constexpr size_t kBlock = 128;

// data[i] ^= pattern[phase + i mod key length] for i < size, phase < length.
using Kernel = void (*)(uint8_t* data, size_t size, const uint8_t* pattern, size_t length, size_t phase);

void ApplyPortable(uint8_t* data, size_t size, const uint8_t* pattern, size_t length, size_t phase);
bool Avx2Available();
void ApplyAvx2(uint8_t* data, size_t size, const uint8_t* pattern, size_t length, size_t phase);  // when available

}  // namespace Vessa::xor_kernels
