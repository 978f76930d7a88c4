#pragma once
// ListenerList<Args...>: the listeners of one control event (a click, a value change …), called in the
// order they were added.
//
// Listeners may add and remove listeners, and invoke the list again, while it is being invoked: one added
// during an invocation is first called by the next one; one removed before its turn is not called. An
// exception escaping a listener is logged and the remaining listeners still run. A copy of a list (a
// cloned control) starts without listeners: they are closures over the original. Main thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/guarded_call.h"

namespace Engine::UI {

// Names one added listener of one list; 0 is none.
using ListenerId = uint64_t;

template <class... Args>
class ListenerList {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerList() = default;
  ListenerList(const ListenerList&) {}
  ListenerList& operator=(const ListenerList&) = delete;

  ListenerId Add(Listener listener) {
    if (!listener) return 0;
    const ListenerId id = ++lastId_;
    (depth_ > 0 ? pending_ : slots_).push_back({id, std::move(listener)});
    return id;
  }
  // False when no listener of that id is in the list.
  bool Remove(ListenerId id) {
    if (id == 0) return false;
    for (size_t i = 0; i < pending_.size(); ++i)
      if (pending_[i].id == id) {
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].id != id) continue;
      // A running listener must not be destroyed under itself: mark it, compact after the invocation.
      if (depth_ > 0) {
        slots_[i].id = 0;
        removedDuringInvoke_ = true;
      } else {
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return true;
    }
    return false;
  }
  void RemoveAll() {
    pending_.clear();
    if (depth_ == 0) {
      slots_.clear();
      return;
    }
    for (Slot& s : slots_) s.id = 0;
    removedDuringInvoke_ = true;
  }
  size_t Count() const {
    size_t n = pending_.size();
    for (const Slot& s : slots_) n += s.id != 0;
    return n;
  }

  void Invoke(Args... args) {
    ++depth_;
    const size_t count = slots_.size();  // slots_ does not grow while depth_ > 0
    for (size_t i = 0; i < count; ++i) {
      if (slots_[i].id == 0) continue;
      GuardedCall(nullptr, [&] { slots_[i].listener(args...); });
    }
    if (--depth_ == 0) Settle();
  }

 private:
  struct Slot {
    ListenerId id;
    Listener listener;
  };
  void Settle() {
    if (removedDuringInvoke_) {
      std::erase_if(slots_, [](const Slot& s) { return s.id == 0; });
      removedDuringInvoke_ = false;
    }
    for (Slot& s : pending_) slots_.push_back(std::move(s));
    pending_.clear();
  }

  std::vector<Slot> slots_;
  std::vector<Slot> pending_;  // added during an invocation
  ListenerId lastId_ = 0;
  int depth_ = 0;
  bool removedDuringInvoke_ = false;
};

}  // namespace Engine::UI
