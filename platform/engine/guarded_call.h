#pragma once
// Calls into code the engine does not control (component callbacks, listeners, routines, message
// handlers): an exception that escapes is logged through the engine's exception log with the given context
// and goes no further. CallbackScope counts such calls under way, so the engine knows when no foreign code
// is on the stack (destroyed objects are freed, and frames may start, only then).

#include "engine/log.h"

namespace Engine {

class CallbackScope {
 public:
  CallbackScope() { ++depth_; }
  ~CallbackScope() { --depth_; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;
  static int Depth() { return depth_; }

 private:
  static inline int depth_ = 0;  // main thread only
};

// Logs the exception being handled; a failing log handler must not take the frame down either.
inline void LogCallbackFailure(const Object* context) noexcept {
  try {
    Debug::LogCurrentException(context);
  } catch (...) {
  }
}

template <class F>
void GuardedCall(const Object* context, F&& f) noexcept {
  CallbackScope scope;
  try {
    f();
  } catch (...) {
    LogCallbackFailure(context);
  }
}

}  // namespace Engine
