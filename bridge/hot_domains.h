#pragma once
// The domains of the game's start-ups: the current one, and those it replaced until they have unloaded.
//
// Replacing retires the previous domain: the native work still holding managed objects of it (dispatcher
// once-tasks, queued actions, delays, the tools' and the registration's tables) is released first, then the
// domain unloads. A domain whose own managed code is still on the stack (a hot reload asked for from game
// code) cannot unload yet; it stays retired and the next replacement or Collect tries again.
//
// @warning Main thread only.

#include <cstddef>
#include <memory>

namespace Runtime {
class Domain;
}

namespace Kavra::Core {

class HotDomains {
 public:
  HotDomains() = delete;

  // The domain of the latest start-up; null before the first. Never cleared by a hot reload.
  static Runtime::Domain* Current();
  // Makes `next` current and retires the previous one; returns `next`.
  static Runtime::Domain& Replace(std::unique_ptr<Runtime::Domain> next);
  // Releases what native managers still hold of the domain (it stays loaded).
  static void ReleaseNativeWork(const Runtime::Domain& domain);
  // Tries again to unload the retired domains; returns how many are still waiting.
  static std::size_t Collect();
  // Domains made by start-ups in this process (each Replace counts one).
  static int Created();
  // Unloads everything (the current domain too), for hosts that shut down and tests.
  static void Reset();
};

}  // namespace Kavra::Core
