#pragma once
// LoadTask<T>: the completion of one operation of the bundle manager, as a handle that can be polled or
// given continuations. LoadTaskSource<T> completes it.
//
// Main thread only. Completing runs the continuations at once, inside the completing call, in the order
// they were added; each is guarded (an exception is logged and the others still run). The list is taken
// out before the first runs, so a continuation added from inside a completion runs at once rather than
// being lost. A continuation added to a completed task runs at once.
//
// A default-constructed task is "no task" (IsValid() false): what the operations give when they refuse to
// start. The managed facade wraps a task as an awaitable by adding a continuation that completes it.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/exception.h"
#include "engine/log.h"

namespace Vessa {

template <class T>
class LoadTask {
 public:
  using Continuation = std::function<void(const LoadTask&)>;

  LoadTask() = default;  // no task

  static LoadTask FromResult(T value) {
    LoadTask task(std::make_shared<State>());
    Complete(task.state_, std::move(value), nullptr);
    return task;
  }

  bool IsValid() const { return state_ != nullptr; }
  bool IsCompleted() const { return state_ && state_->done; }
  bool IsFaulted() const { return state_ && state_->done && state_->failure; }
  std::exception_ptr Failure() const { return state_ ? state_->failure : nullptr; }

  // The result; rethrows the failure. Before completion (or on no task): System.InvalidOperationException.
  const T& Result() const {
    if (!IsCompleted()) throw Engine::Exception::InvalidOperation("The load has not completed.");
    if (state_->failure) std::rethrow_exception(state_->failure);
    return *state_->value;
  }

  // Runs at once when completed already; ignored on no task.
  void OnCompleted(Continuation continuation) const {
    if (!state_ || !continuation) return;
    if (state_->done) {
      RunGuarded(continuation, *this);
      return;
    }
    state_->waiting.push_back(std::move(continuation));
  }

  friend bool operator==(const LoadTask& a, const LoadTask& b) { return a.state_ == b.state_; }

 private:
  template <class>
  friend class LoadTaskSource;

  struct State {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr failure;
    std::vector<Continuation> waiting;
  };

  explicit LoadTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

  static bool Complete(const std::shared_ptr<State>& state, std::optional<T> result, std::exception_ptr error) {
    if (state->done) return false;
    state->done = true;
    state->value = std::move(result);
    state->failure = std::move(error);
    std::vector<Continuation> run = std::move(state->waiting);
    state->waiting.clear();
    const LoadTask self(state);
    for (const Continuation& c : run) RunGuarded(c, self);
    return true;
  }

  static void RunGuarded(const Continuation& c, const LoadTask& task) {
    try {
      c(task);
    } catch (...) {
      Engine::Debug::LogCurrentException();
    }
  }

  std::shared_ptr<State> state_;
};

template <class T>
class LoadTaskSource {
 public:
  LoadTaskSource() : task_(std::make_shared<typename LoadTask<T>::State>()) {}

  const LoadTask<T>& Task() const { return task_; }
  // False when the task was completed already.
  bool SetResult(T value) const { return LoadTask<T>::Complete(task_.state_, std::move(value), nullptr); }
  bool SetException(std::exception_ptr failure) const {
    return LoadTask<T>::Complete(task_.state_, std::nullopt, std::move(failure));
  }
  bool IsCompleted() const { return task_.IsCompleted(); }

 private:
  LoadTask<T> task_;
};

// A task with no result.
using SignalTask = LoadTask<std::monostate>;
using SignalSource = LoadTaskSource<std::monostate>;

}  // namespace Vessa
