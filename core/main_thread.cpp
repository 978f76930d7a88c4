#include "core/main_thread.h"

#include <atomic>

namespace Kavra::Core {

namespace {
std::atomic<std::thread::id>& Stored() {
  static std::atomic<std::thread::id> id{std::this_thread::get_id()};
  return id;
}
// Fixes the default during static initialisation, which runs on the thread the process started on.
[[maybe_unused]] const bool g_taken = (Stored(), true);
}  // namespace

bool MainThread::IsCurrent() { return Stored().load(std::memory_order_relaxed) == std::this_thread::get_id(); }
std::thread::id MainThread::Id() { return Stored().load(std::memory_order_relaxed); }
void MainThread::SetCurrent() { Stored().store(std::this_thread::get_id(), std::memory_order_relaxed); }

}  // namespace Kavra::Core
