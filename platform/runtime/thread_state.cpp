#include "runtime/thread_state.h"

#include "runtime/mono_api.h"

namespace Runtime::detail {

// The runtime copies the stack between its own frame and the marker it is given. The marker lives in these
// small frames, which are never sanitizer-instrumented, so the copy never reads a red zone of the caller's
// instrumented frame. A marker below the caller's frame only widens what the collector scans.
[[gnu::noinline, gnu::no_sanitize_address]] void* EnterRunning() {
  void* marker = nullptr;
  return mono_threads_enter_gc_unsafe_region(&marker);
}

[[gnu::noinline, gnu::no_sanitize_address]] void LeaveRunning(void* cookie) {
  void* marker = nullptr;
  mono_threads_exit_gc_unsafe_region(cookie, &marker);
}

[[gnu::noinline, gnu::no_sanitize_address]] void* EnterBlockingAfterAttach() {
  void* marker = nullptr;
  return mono_threads_enter_gc_safe_region_unbalanced(&marker);
}

[[gnu::noinline, gnu::no_sanitize_address]] void LeaveBlockingBeforeDetach(void* cookie) {
  void* marker = nullptr;
  mono_threads_exit_gc_safe_region_unbalanced(cookie, &marker);
}

}  // namespace Runtime::detail
