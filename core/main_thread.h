#pragma once
// Which thread is the main thread: the one that runs the frame loop. By default the thread the process
// started on (taken while static objects are made, before main runs); a host that runs its frames on
// another thread says so once with SetCurrent before any frame.

#include <thread>

namespace Kavra::Core {

class MainThread {
 public:
  static bool IsCurrent();
  static std::thread::id Id();
  // Makes the calling thread the main thread.
  static void SetCurrent();
};

}  // namespace Kavra::Core
