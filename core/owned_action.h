#pragma once
// Work handed to the thread services (ThreadMgr, TimeMgr, awaiter slots), with the owner whose code it runs.
//
// Managed work is owned by the domain of its delegate. Hot reload drops whatever a domain being unloaded
// still owns (ThreadMgr::Purge, TimeMgr::Purge) before the domain goes, so nothing calls into it afterwards.
// Native work has no owner and is never dropped.

#include <functional>
#include <type_traits>
#include <utility>

namespace Kavra::Core {

// Identifies the owner of work; compared by address only, never dereferenced. Null: native work.
using WorkOwner = const void*;

struct OwnedAction;
template <typename F>
concept NativeWork = std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, OwnedAction>;

struct OwnedAction {
  OwnedAction() = default;
  // Native work.
  template <NativeWork F>
  OwnedAction(F&& f) : action(std::forward<F>(f)) {}
  OwnedAction(std::function<void()> f, WorkOwner o) : action(std::move(f)), owner(o) {}

  // May be empty: an empty action runs nothing.
  std::function<void()> action;
  WorkOwner owner = nullptr;
};

}  // namespace Kavra::Core
