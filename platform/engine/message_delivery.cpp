#include "engine/message_delivery.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/component_access.h"
#include "engine/guarded_call.h"
#include "engine/pass_changes.h"
#include "engine/scratch.h"

namespace Engine {

namespace {

// Components lie scattered on the heap and a delivery reads little of each (its state and remembered answer
// sit in its first 64 bytes), so reading them is mostly waiting for memory: the loop asks for those bytes a few
// components ahead.
constexpr size_t kAhead = 8;
inline void Prefetch(const Component* c) {
  const auto* bytes = reinterpret_cast<const char*>(c);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + 63);
}

// Live batches by number (index 0 unused). Never freed: batches may outlive other statics.
std::vector<MessageBatch*>& Batches() {
  static auto* batches = new std::vector<MessageBatch*>(1, nullptr);
  return *batches;
}

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// A small number per message name, so that a component's remembered answer says which message it is for; 0
// once there are too many names (game code may send any).
uint16_t NumberOfName(std::string_view name) {
  static std::unordered_map<std::string, uint16_t, NameHash, std::equal_to<>> numbers;
  if (auto found = numbers.find(name); found != numbers.end()) return found->second;
  if (numbers.size() >= 4095) return 0;
  const auto number = static_cast<uint16_t>(numbers.size() + 1);
  numbers.emplace(std::string(name), number);
  return number;
}

class Delivery {
 public:
  Delivery(std::span<Component* const> targets, std::string_view method, MessageArgs args)
      : targets_(targets), request_{method, args}, name_(args.empty() ? NumberOfName(method) : 0) {}

  bool Run() {
    CallbackScope scope;
    for (size_t i = 0;;) {
      if (i >= targets_.size()) {
        if (slots_->empty()) break;
        i = Flush();
        continue;
      }
      if (i + kAhead < targets_.size()) Prefetch(targets_[i + kAhead]);
      Component* c = targets_[i];
      if (c->IsBeingDestroyed()) {
        ++i;
        continue;
      }
      const MessageBatchEntry entry = EntryOf(*c);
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
  MessageBatchEntry EntryOf(Component& c) {
    auto& memo = ComponentAccess::BatchMemo(c);
    if (name_ != 0 && memo.message == name_ && memo.changes == PassChanges::count) {
      if (memo.batch == 0) return {.ignores = true};
      if (MessageBatch* batch = MessageBatch::OfNumber(memo.batch)) return {.batch = batch, .number = memo.number};
    }
    MessageBatchEntry entry;
    try {
      entry = c.BatchEntryFor(request_);
    } catch (...) {
      return {};  // delivered on its own, where the same failure is logged in its place
    }
    if (name_ != 0 && entry.remember && (entry.ignores || (entry.batch && entry.batch->Number() != 0)))
      memo = {name_, entry.ignores ? uint16_t{0} : entry.batch->Number(), entry.number, PassChanges::count};
    return entry;
  }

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
  uint16_t name_;  // the message's number for remembered answers; 0: none are used
  MessageBatch* batch_ = nullptr;
  ScratchVector<size_t> slots_;  // indices into targets_ of the pending run
  ScratchVector<int32_t> numbers_;
  bool handled_ = false;
};

}  // namespace

MessageBatch::MessageBatch() {
  std::vector<MessageBatch*>& batches = Batches();
  for (size_t i = 1; i < batches.size(); ++i) {
    if (batches[i] == nullptr) {
      batches[i] = this;
      number_ = static_cast<uint16_t>(i);
      return;
    }
  }
  if (batches.size() > UINT16_MAX) return;  // answers naming it are not remembered
  number_ = static_cast<uint16_t>(batches.size());
  batches.push_back(this);
}

MessageBatch::~MessageBatch() {
  if (number_ == 0) return;
  Batches()[number_] = nullptr;
  PassChanges::Note();  // answers naming this number are no longer used, even once another batch takes it
}

MessageBatch* MessageBatch::OfNumber(uint16_t number) {
  const std::vector<MessageBatch*>& batches = Batches();
  return number < batches.size() ? batches[number] : nullptr;
}

bool DeliverMessage(std::span<Component* const> targets, std::string_view method, MessageArgs args) {
  return Delivery(targets, method, args).Run();
}

}  // namespace Engine
