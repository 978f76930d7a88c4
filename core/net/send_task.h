#pragma once
// SendTask: what the awaitable sends of the event socket return; completes once with whether the message
// was written (false when the connection went down first).
//
//   bool sent = co_await socket.EmitAsync("ready");
// Continuations run on the thread that completes the task (the main thread, in the component's per-frame
// step), or at once when it has completed already.

#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Kavra::Net {

class SendTask {
 public:
  class State {
   public:
    bool IsCompleted() const;
    bool Result() const;
    // Completes once; later calls do nothing. Continuations run outside the lock.
    void Complete(bool result);
    // Runs `continuation` at once when completed, else on completion.
    void OnCompleted(std::function<void(bool)> continuation);

   private:
    mutable std::mutex mutex_;
    bool done_ = false;
    bool result_ = false;
    std::vector<std::function<void(bool)>> waiting_;
  };

  explicit SendTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool IsCompleted() const { return state_->IsCompleted(); }
  bool GetResult() const { return state_->Result(); }
  void OnCompleted(std::function<void(bool)> continuation) const { state_->OnCompleted(std::move(continuation)); }

  bool await_ready() const { return IsCompleted(); }
  void await_suspend(std::coroutine_handle<> waiting) const {
    state_->OnCompleted([waiting](bool) { waiting.resume(); });
  }
  bool await_resume() const { return GetResult(); }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Kavra::Net
