#pragma once
// Runs work handed to the thread services on any thread: an exception that escapes is written to the
// engine's exception log (which is thread-safe) and goes no further. Unlike the engine's GuardedCall it
// keeps no main-thread bookkeeping, so pool and timer threads may use it.

#include <exception>

#include "engine/log.h"

namespace Kavra::Core {

// Logs the exception being handled; a failing log handler is ignored too.
inline void LogWorkFailure() noexcept {
  try {
    Engine::Debug::LogCurrentException();
  } catch (...) {
  }
}

template <typename F>
void RunGuarded(F&& work) noexcept {
  try {
    work();
  } catch (...) {
    LogWorkFailure();
  }
}

}  // namespace Kavra::Core
