#pragma once
// Timers in due order (equal due times in the order they were added), each taken out once when due.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "core/owned_action.h"

namespace Kavra::Core {

struct Timer {
  double due = 0;  // seconds on the timer's clock
  // Called once: with null when the time has come, with the failure otherwise.
  std::function<void(std::exception_ptr)> done;
  WorkOwner owner = nullptr;
};

class TimerList {
 public:
  void Add(Timer timer) {
    auto at = std::upper_bound(timers_.begin(), timers_.end(), timer.due,
                               [](double due, const Timer& t) { return due < t.due; });
    timers_.insert(at, std::move(timer));
  }
  // Appends the timers due at `now` to `out`, in order, and removes them.
  void TakeDue(double now, std::vector<Timer>& out) {
    auto end = std::find_if(timers_.begin(), timers_.end(), [now](const Timer& t) { return t.due > now; });
    std::move(timers_.begin(), end, std::back_inserter(out));
    timers_.erase(timers_.begin(), end);
  }
  // Appends the timers of `owner` to `out` and removes them.
  void Take(WorkOwner owner, std::vector<Timer>& out) {
    auto kept =
        std::stable_partition(timers_.begin(), timers_.end(), [owner](const Timer& t) { return t.owner != owner; });
    std::move(kept, timers_.end(), std::back_inserter(out));
    timers_.erase(kept, timers_.end());
  }
  std::optional<double> NextDue() const {
    if (timers_.empty()) return std::nullopt;
    return timers_.front().due;
  }
  std::size_t Size() const { return timers_.size(); }
  bool Empty() const { return timers_.empty(); }

 private:
  std::vector<Timer> timers_;
};

}  // namespace Kavra::Core
