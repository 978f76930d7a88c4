#pragma once
// The interchangeable kernels behind Crc32Mpeg2::Update; tests check each against a bitwise reference.

#include <cstddef>
#include <cstdint>

namespace Vessa::crc32_kernels {

uint32_t UpdateSliced(uint32_t state, const uint8_t* data, size_t size);      // slicing-by-16, any CPU
bool FoldingAvailable();                                                      // CPU has carry-less multiply
uint32_t UpdateFolded(uint32_t state, const uint8_t* data, size_t size);      // only when FoldingAvailable()
bool WideFoldingAvailable();                                                  // 256-bit carry-less multiply too
uint32_t UpdateFoldedWide(uint32_t state, const uint8_t* data, size_t size);  // only when WideFoldingAvailable()

}  // namespace Vessa::crc32_kernels
