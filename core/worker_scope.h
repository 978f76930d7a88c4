#pragma once
// What a worker thread of the framework (thread pool, timer thread) holds while it lives.
//
// The core knows nothing of the managed runtime, yet managed actions must run on threads attached to it. The
// runtime glue installs a factory that attaches the calling thread for as long as the returned scope lives.
// A worker asks for its scope before a piece of work and keeps it until the thread ends, so it attaches once,
// on the thread itself, and detaches as it exits. (An attached thread idles in the runtime's blocking state,
// which does not hold up the collector.)

#include <functional>
#include <memory>

namespace Kavra::Core {

class WorkerScope {
 public:
  // Returns the scope for the calling thread, or null when none can be made yet (the runtime has not
  // started); the worker then asks again before its next piece of work.
  using Factory = std::function<std::shared_ptr<void>()>;

  // Installs the factory for workers from now on (null: none). Workers that hold a scope keep it.
  static void SetFactory(Factory factory);

  // One per worker thread, on that thread's stack.
  class Holder {
   public:
    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // Makes the scope if there is none yet and the factory gives one. A throwing factory is logged.
    void Ensure();

   private:
    std::shared_ptr<void> scope_;
  };
};

}  // namespace Kavra::Core
