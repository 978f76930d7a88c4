#pragma once
// Threads entering managed code.
//
// The runtime must know every thread that touches managed objects. Every entry point of the host calls
// EnsureThreadAttached, so a thread unknown to the runtime (a pool worker, a socket callback) is attached to
// the root domain on its first call and detached when it ends. Pool threads that want a bounded attachment use
// ThreadAttachScope. Between calls an attached thread is in the runtime's state for native code, so it may
// wait or sleep for as long as it likes without holding up collections or domain unloads.

namespace Runtime {

// Attaches the calling thread if the runtime does not know it yet; it is then detached when the thread ends.
// @warning The host must have started.
void EnsureThreadAttached();
bool IsThreadAttached();

// Attaches the calling thread for the scope's lifetime, unless it was attached already (then does nothing).
class [[nodiscard]] ThreadAttachScope {
 public:
  ThreadAttachScope();
  ~ThreadAttachScope();
  ThreadAttachScope(const ThreadAttachScope&) = delete;
  ThreadAttachScope& operator=(const ThreadAttachScope&) = delete;

 private:
  bool attachedHere_ = false;
  void* cookie_ = nullptr;
};

}  // namespace Runtime
