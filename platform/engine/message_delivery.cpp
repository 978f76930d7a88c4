#include "engine/message_delivery.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/guarded_call.h"
#include "engine/scratch.h"

namespace Engine {

namespace {

class Delivery {
 public:
  Delivery(std::span<Component* const> targets, std::string_view method, MessageArgs args)
      : targets_(targets), request_{method, args} {}

  bool Run() {
    CallbackScope scope;
    for (size_t i = 0;;) {
      if (i >= targets_.size()) {
        if (slots_->empty()) break;
        i = Flush();
        continue;
      }
      Component* c = targets_[i];
      if (c->IsBeingDestroyed()) {
        ++i;
        continue;
      }
      MessageBatchEntry entry;
      try {
        entry = c->BatchEntryFor(request_);
      } catch (...) {
        entry = {};  // delivered on its own, where the same failure is logged in its place
      }
      if (entry.ignores) {
        ++i;
        continue;
      }
      if (entry.batch != nullptr && (slots_->empty() || entry.batch == batch_)) {
        batch_ = entry.batch;
        slots_->push_back(i);
        numbers_->push_back(entry.number);
        ++i;
        continue;
      }
      if (!slots_->empty()) {
        i = Flush();  // this component is looked at again once the run has gone
        continue;
      }
      Alone(*c);
      ++i;
    }
    return handled_;
  }

 private:
  void Alone(Component& c) {
    try {
      handled_ = c.ReceiveMessage(request_.method, request_.args) || handled_;
    } catch (...) {
      handled_ = true;  // it was being handled when it failed
      LogCallbackFailure(&c);
    }
  }

  // Delivers the pending run and empties it; returns where delivery goes on (right after the last component
  // delivered: what it changed may concern everything after it).
  size_t Flush() {
    std::exception_ptr failure;
    size_t ran = 0;
    try {
      ran = batch_->DeliverRun(*numbers_, failure);
    } catch (...) {
      failure = std::current_exception();
      ran = 1;  // the batch itself failed: taken as the first component's failure
    }
    ran = std::min(ran, slots_->size());
    const size_t first = slots_->front();
    const size_t last = ran > 0 ? (*slots_)[ran - 1] : first;
    slots_->clear();
    numbers_->clear();
    batch_ = nullptr;
    if (ran == 0) {
      Alone(*targets_[first]);
      return first + 1;
    }
    handled_ = true;
    if (failure) {
      try {
        std::rethrow_exception(failure);
      } catch (...) {
        LogCallbackFailure(targets_[last]);
      }
    }
    return last + 1;
  }

  std::span<Component* const> targets_;
  MessageRequest request_;
  MessageBatch* batch_ = nullptr;
  ScratchVector<size_t> slots_;  // indices into targets_ of the pending run
  ScratchVector<int32_t> numbers_;
  bool handled_ = false;
};

}  // namespace

bool DeliverMessage(std::span<Component* const> targets, std::string_view method, MessageArgs args) {
  return Delivery(targets, method, args).Run();
}

}  // namespace Engine
