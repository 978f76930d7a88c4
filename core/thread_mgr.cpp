#include "core/thread_mgr.h"

namespace Kavra::Core {

ThreadScheduler& ThreadMgr::Scheduler() {
  // Never destroyed: pool actions and awaiters may still reach it while the process exits.
  static ThreadScheduler* const scheduler = new ThreadScheduler();
  return *scheduler;
}

}  // namespace Kavra::Core
