#include "engine/message_delivery.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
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

// What to do with one target, as a plan keeps it.
struct Step {
  enum Kind : uint8_t { Skip, Ignore, Batch, Alone, Ask };
  Component* component = nullptr;
  MessageBatch* batch = nullptr;
  int32_t number = -1;
  Kind kind = Ask;          // in a plan, Ask: the answer does not stand and the component is asked again
  bool remembered = false;  // the answer stands while PassChanges::count does not move
};

// The last delivery of one argument-less message, target by target, read again by the next one to the same
// targets while nothing changed: the targets' standing answers are read from here, not from each target.
struct Plan {
  std::vector<Step> steps;
  int32_t changes = 0;
  bool valid = false;
  bool inUse = false;  // a nested delivery of the same message goes without
};

// A few plans per message (the same message goes to several lists), told apart by their first target and
// their length; a list none of them matches takes the place of the oldest.
struct Plans {
  std::array<Plan, 4> plans;
  uint8_t next = 0;
};

Plan& PlanOf(uint16_t name, std::span<Component* const> targets) {
  static std::vector<std::unique_ptr<Plans>> byName;  // plans stay where they are
  if (byName.size() <= name) byName.resize(name + 1u);
  if (!byName[name]) byName[name] = std::make_unique<Plans>();
  Plans& plans = *byName[name];
  for (Plan& plan : plans.plans)
    if (!plan.steps.empty() && plan.steps.size() == targets.size() && plan.steps.front().component == targets.front())
      return plan;
  Plan& oldest = plans.plans[plans.next];
  if (!oldest.inUse) plans.next = static_cast<uint8_t>((plans.next + 1) % plans.plans.size());
  return oldest;
}

class Delivery {
 public:
  Delivery(std::span<Component* const> targets, std::string_view method, MessageArgs args)
      : targets_(targets), request_{method, args}, name_(args.empty() ? NumberOfName(method) : 0) {}

  bool Run() {
    CallbackScope scope;
    BeginPlan();
    struct End {
      Delivery& delivery;
      ~End() { delivery.EndPlan(); }
    } end{*this};
    for (size_t i = 0;;) {
      if (i >= targets_.size()) {
        if (slots_->empty()) break;
        i = Resume(Flush());
        continue;
      }
      const Step step = Decide(i);
      if (step.kind == Step::Skip || step.kind == Step::Ignore) {
        ++i;
        continue;
      }
      if (step.kind == Step::Batch && (slots_->empty() || step.batch == batch_)) {
        batch_ = step.batch;
        slots_->push_back(i);
        numbers_->push_back(step.number);
        ++i;
        continue;
      }
      if (!slots_->empty()) {
        i = Resume(Flush());  // this component is looked at again once the run has gone
        continue;
      }
      Alone(*step.component);
      ++i;
    }
    return handled_;
  }

 private:
  void BeginPlan() {
    if (name_ == 0 || targets_.empty()) return;
    plan_ = &PlanOf(name_, targets_);
    if (plan_->inUse) {
      plan_ = nullptr;
      return;
    }
    plan_->inUse = true;
    startChanges_ = PassChanges::count;
    reading_ = plan_->valid && plan_->changes == PassChanges::count;
    if (!reading_) plan_->steps.clear();
  }
  void EndPlan() noexcept {
    if (plan_ == nullptr) return;
    plan_->valid = PassChanges::count == startChanges_ && plan_->steps.size() == targets_.size();
    plan_->changes = PassChanges::count;
    plan_->inUse = false;
  }
  // Delivery goes on at `i`: what the plan noted from there on is noted again.
  size_t Resume(size_t i) {
    if (plan_ != nullptr && !reading_ && plan_->steps.size() > i) plan_->steps.resize(i);
    return i;
  }

  // What to do with targets_[i]: what the plan says while it holds for it, else what the target answers (noted
  // in the plan).
  Step Decide(size_t i) {
    Component* c = targets_[i];
    if (reading_) {
      if (PassChanges::count == plan_->changes && i < plan_->steps.size() && plan_->steps[i].component == c) {
        const Step& step = plan_->steps[i];
        return step.kind == Step::Ask ? Ask(*c) : step;
      }
      reading_ = false;  // noted afresh from here on
      plan_->steps.resize(std::min(i, plan_->steps.size()));
    }
    if (i + kAhead < targets_.size()) Prefetch(targets_[i + kAhead]);
    Step step = Ask(*c);
    if (plan_ != nullptr && plan_->steps.size() == i) {
      Step noted = step;
      if (!noted.remembered) noted.kind = Step::Ask;
      plan_->steps.push_back(noted);
    }
    return step;
  }

  Step Ask(Component& c) {
    if (c.IsBeingDestroyed()) return {.component = &c, .kind = Step::Skip, .remembered = true};
    const MessageBatchEntry entry = EntryOf(c);
    if (entry.ignores) return {.component = &c, .kind = Step::Ignore, .remembered = entry.remember};
    if (entry.batch != nullptr)
      return {.component = &c,
              .batch = entry.batch,
              .number = entry.number,
              .kind = Step::Batch,
              .remembered = entry.remember};
    return {.component = &c, .kind = Step::Alone};
  }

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
  Plan* plan_ = nullptr;
  bool reading_ = false;  // the plan holds so far
  int32_t startChanges_ = 0;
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
