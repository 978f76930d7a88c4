/*
 * Keeps one process-wide factory behind a mutex; Ensure copies it out and runs the copy unlocked,
 * so a slow factory blocks no other worker and may itself call SetFactory.
 */
#include "core/worker_scope.h"

#include <mutex>

#include "core/guarded_work.h"

namespace Kavra::Core {

namespace {
std::mutex g_factoryMutex;
WorkerScope::Factory g_factory;
}  // namespace

void WorkerScope::SetFactory(Factory factory) {
  std::lock_guard lock(g_factoryMutex);
  g_factory = std::move(factory);
}

void WorkerScope::Holder::Ensure() {
  if (scope_) return;
  Factory factory;
  {
    std::lock_guard lock(g_factoryMutex);
    if (!g_factory) return;
    factory = g_factory;
  }
  RunGuarded([&] { scope_ = factory(); });
}

}  // namespace Kavra::Core
