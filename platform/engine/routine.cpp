/*
 * Adapts a step function to the Routine interface and builds the yields that carry more than a
 * number of seconds. StepRoutine calls the function with a rising index and keeps the returned
 * yield for Current().
 */
#include "engine/routine.h"

#include <utility>

namespace Engine {
namespace {

class StepRoutine final : public Routine {
 public:
  explicit StepRoutine(RoutineStep step) : step_(std::move(step)) {}

  bool MoveNext() override {
    // A finished routine stays finished: its step function is not called again.
    if (finished_) return false;
    std::optional<Yield> next = step_(index_++);
    if (!next) {
      finished_ = true;
      return false;
    }
    current_ = std::move(*next);
    return true;
  }
  Yield Current() const override { return current_; }

 private:
  RoutineStep step_;
  int index_ = 0;
  bool finished_ = false;
  Yield current_;
};

}  // namespace

Yield Yield::Nested(std::shared_ptr<Routine> routine) {
  Yield y(Kind::Nested, 0);
  y.nested_ = std::move(routine);
  return y;
}

Yield Yield::Await(RoutineHandle handle) {
  Yield y(Kind::Await, 0);
  y.awaited_ = handle;
  return y;
}

Yield Yield::Until(std::function<bool()> done) {
  Yield y(Kind::Until, 0);
  y.until_ = std::move(done);
  return y;
}

std::shared_ptr<Routine> MakeRoutine(RoutineStep step) { return std::make_shared<StepRoutine>(std::move(step)); }

}  // namespace Engine
