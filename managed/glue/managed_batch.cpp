/*
 * Lets native code call many managed delegates and methods with a single transition into managed
 * code. Add and AddMethod store the work in the domain's managed LifeCycleBatch and return a
 * number; Run passes it a list of such numbers. Release only queues a number, and the next Add,
 * AddMethod or Run frees it. For each number a stack-trace line is kept, which Run uses to rewrite
 * the trace of a failure. The thunks get an empty first ObjectRef because the managed methods are
 * static.
 */
#include "managed/glue/managed_batch.h"

#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/pass_changes.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/handle_registry.h"
#include "runtime/managed_exception.h"
#include "runtime/method.h"

namespace Kavra::Facade {

namespace {

using Runtime::ObjectRef;

// Keyed by handle registry. A batch holds its registry, so the address cannot be reused while the
// entry exists.
std::unordered_map<const Runtime::HandleRegistry*, std::shared_ptr<ManagedBatch>>& Batches() {
  static std::unordered_map<const Runtime::HandleRegistry*, std::shared_ptr<ManagedBatch>> batches;
  return batches;
}

}  // namespace

// Finds or makes the domain's batch after dropping entries that are null or no longer live.
// Returns null when the domain lacks the managed class or one of its methods.
std::shared_ptr<ManagedBatch> ManagedBatch::Of(const Runtime::Domain& domain) {
  auto& batches = Batches();
  for (auto it = batches.begin(); it != batches.end();)
    it = it->second && it->second->Live() ? std::next(it) : batches.erase(it);
  const Runtime::HandleRegistry* key = domain.Handles().get();
  if (auto found = batches.find(key); found != batches.end()) return found->second;
  std::shared_ptr<ManagedBatch> batch;
  if (Runtime::Class* klass = domain.FindClass("Kavra.Core.LifeCycleBatch")) {
    // The number is the parameter count and has to agree with the thunk signature below, as with
    // AddMethod's 2 and its two ObjectRefs.
    Runtime::Method* add = klass->FindMethod("Add", 1);
    Runtime::Method* addMethod = klass->FindMethod("AddMethod", 2);
    Runtime::Method* free = klass->FindMethod("Free", 1);
    Runtime::Method* run = klass->FindMethod("Run", 3);
    Runtime::Method* takeFailure = klass->FindMethod("TakeFailure", 0);
    if (add && addMethod && free && run && takeFailure) {
      batch = std::make_shared<ManagedBatch>();
      batch->registry_ = domain.Handles();
      batch->add_ = Runtime::Thunk<int32_t(ObjectRef)>(*add);
      batch->addMethod_ = Runtime::Thunk<int32_t(ObjectRef, ObjectRef)>(*addMethod);
      batch->free_ = Runtime::Thunk<void(int32_t)>(*free);
      batch->run_ = Runtime::Thunk<int32_t(int64_t, int32_t, int64_t)>(*run);
      batch->takeFailure_ = Runtime::Thunk<ObjectRef()>(*takeFailure);
    }
  }
  batches.emplace(key, batch);
  return batch;
}

// Released numbers are freed first, so Keep writes the new trace line after old ones have been
// cleared.
int32_t ManagedBatch::Add(ObjectRef work, const Runtime::Class& delegateClass) {
  FreeReleased();
  return Keep(add_(ObjectRef(), work), delegateClass.FullName() + ".Invoke", delegateClass.FullName() + ",");
}

// Returns -1, with nothing stored, when the method has no reflection object. A static method has
// no receiver, so its trace line names none.
int32_t ManagedBatch::AddMethod(ObjectRef target, const Runtime::Method& method) {
  ObjectRef info = method.ReflectionObject();
  if (info.IsNull()) return -1;
  FreeReleased();
  const std::string& owner = method.Owner().FullName();
  return Keep(addMethod_(ObjectRef(), target, info), owner + "." + method.Name(), method.IsStatic() ? "" : owner + ",");
}

// Makes no managed call, which could throw. Negative numbers from a failed add are ignored.
void ManagedBatch::Release(int32_t number) noexcept {
  if (number < 0) return;
  try {
    released_.push_back(number);
  } catch (...) {
    // Kept until the domain unloads: harmless.
  }
}

// Returns how many entries were called, counting one that threw, and sets `failure` only in that
// case. An empty list or a domain that is going away gives 0.
size_t ManagedBatch::Run(std::span<const int32_t> numbers, std::exception_ptr& failure) {
  if (numbers.empty() || !Live()) return 0;
  FreeReleased();
  // Both pointers travel as integers. The numbers are not copied here, so the span must stay valid
  // until the call returns.
  const int32_t ran =
      run_(ObjectRef(), reinterpret_cast<intptr_t>(numbers.data()), static_cast<int32_t>(numbers.size()),
           reinterpret_cast<intptr_t>(&Engine::PassChanges::count));
  if (ran >= 0) return static_cast<size_t>(ran);
  // A negative result marks a failure: -3 means the third entry threw, so count is 3 and its
  // number is numbers[2]. Widening first keeps the negation from overflowing.
  const size_t count = static_cast<size_t>(-static_cast<int64_t>(ran));
  ObjectRef error = takeFailure_(ObjectRef());
  Runtime::ManagedException exception = Runtime::ManagedException::FromObject(error);
  ShowAsCalledAlone(exception, numbers[count - 1]);
  failure = std::make_exception_ptr(std::move(exception));
  return count;
}

bool ManagedBatch::Live() const {
  const Runtime::Domain* domain = registry_ ? registry_->Owner() : nullptr;
  return domain != nullptr && domain->IsLoaded() && !domain->IsUnloading();
}

// The queue is swapped out before the loop, so a Release during free_ goes into the fresh vector
// and does not disturb the iteration.
void ManagedBatch::FreeReleased() {
  if (released_.empty() || !Live()) return;
  std::vector<int32_t> numbers;
  numbers.swap(released_);
  for (int32_t number : numbers) {
    free_(ObjectRef(), number);
    if (static_cast<size_t>(number) < frames_.size()) frames_[number].clear();
  }
}

// Passes a negative number through. Otherwise Game.Tick.Invoke with receiver "Game.Tick," is kept
// as "Game.Tick.Invoke(Game.Tick,System.Exception&)" after the wrapper prefix.
int32_t ManagedBatch::Keep(int32_t number, const std::string& method, const std::string& receiver) {
  if (number < 0) return number;
  if (frames_.size() <= static_cast<size_t>(number)) frames_.resize(static_cast<size_t>(number) + 1);
  frames_[number] = "  at (wrapper native-to-managed) " + method + "(" + receiver + "System.Exception&)";
  return number;
}

// A failure's trace ends in the batch's frames; it reads as if the call had been made on its own.
void ManagedBatch::ShowAsCalledAlone(Runtime::ManagedException& exception, int32_t number) const {
  std::string trace = exception.ManagedStackTrace();
  size_t loop = trace.find("  at Kavra.Core.LifeCycleBatch");
  if (loop == std::string::npos || static_cast<size_t>(number) >= frames_.size()) return;
  // The emitted call of a method sits right above the loop.
  static constexpr std::string_view kEmitted = "  at (wrapper dynamic-method) ";
  // The character at loop - 1 is the newline ending the line above, so the search starts at loop -
  // 2; the condition keeps that from wrapping around.
  if (loop > 1) {
    const size_t above = trace.rfind('\n', loop - 2);  // the end of the line before the one above
    const size_t start = above == std::string::npos ? 0 : above + 1;
    if (trace.compare(start, kEmitted.size(), kEmitted) == 0) loop = start;
  }
  // Everything from the loop's frame to the last character that is not a newline gives way to the
  // kept line; frames above it and trailing newlines stay.
  const size_t last = trace.find_last_not_of('\n');
  trace.replace(loop, last == std::string::npos || last < loop ? std::string::npos : last + 1 - loop, frames_[number]);
  exception.SetData(std::string(Runtime::ManagedException::StackTraceKey), std::move(trace));
}

}  // namespace Kavra::Facade
