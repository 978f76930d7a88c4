#pragma once
// Counts heap allocations of the whole program by replacing the global allocator: include it in exactly one
// translation unit of a benchmark program, and read KavraBench::Allocations() around the measured work.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace KavraBench {
inline std::atomic<uint64_t> g_allocations{0};
inline uint64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }

// C++ heap allocations per call of `frame`, over `frames` calls.
template <typename F>
double AllocationsPerFrame(F&& frame, int frames) {
  const uint64_t before = Allocations();
  for (int i = 0; i < frames; ++i) frame();
  return static_cast<double>(Allocations() - before) / frames;
}
}  // namespace KavraBench

// The replaced global allocator pairs malloc with free throughout.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  KavraBench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
