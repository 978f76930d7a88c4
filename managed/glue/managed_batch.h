#pragma once
// ManagedBatch: a domain's managed half of the runs of managed calls made in one crossing (Kavra.Core.LifeCycleBatch
// of the framework facade): calls kept under small numbers, and the loop that runs consecutive numbers in one
// call from native code. The dispatcher's repeating passes (Core::LifeCycleBatch) and the engine's message
// deliveries (Engine::MessageBatch) hand it their runs.
//
//   ManagedBatch::Of(domain)   the domain's batch, made on first use; null when its facade has none
//   Add, AddMethod             a number for a System.Action, or for a method with its receiver
//   Release                    the number's call is let go before the batch's next managed call
//   Run                        the calls of numbers, in order, in one crossing
//   BatchMembership            a number held by what keeps the call; released with it
//
// A failure's managed trace reads as when the call was made on its own through the method's thunk (the batch's
// frames are replaced by the frame that thunk shows), so what is logged does not change.
//
// @warning Main thread only.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/life_cycle_call.h"
#include "engine/message_delivery.h"
#include "runtime/object_ref.h"
#include "runtime/thunk.h"

namespace Runtime {
class Class;
class Domain;
class HandleRegistry;
class ManagedException;
class Method;
}  // namespace Runtime

namespace Kavra::Facade {

class ManagedBatch final : public Core::LifeCycleBatch, public Engine::MessageBatch {
 public:
  static std::shared_ptr<ManagedBatch> Of(const Runtime::Domain& domain);

  // The number of a System.Action, or of a call of `method` on `target` (none for a static one); -1 when not kept.
  int32_t Add(Runtime::ObjectRef work, const Runtime::Class& delegateClass);
  int32_t AddMethod(Runtime::ObjectRef target, const Runtime::Method& method);
  void Release(int32_t number) noexcept;

  // Runs the calls of `numbers` in order and stops after one that failed or during whose run
  // Engine::PassChanges::count moved; see Core::LifeCycleBatch::Run.
  std::size_t Run(std::span<const int32_t> numbers, std::exception_ptr& failure) override;
  std::size_t DeliverRun(std::span<const int32_t> numbers, std::exception_ptr& failure) override {
    return Run(numbers, failure);
  }

 private:
  bool Live() const;
  void FreeReleased();
  int32_t Keep(int32_t number, const std::string& method, const std::string& receiver);
  void ShowAsCalledAlone(Runtime::ManagedException& exception, int32_t number) const;

  std::shared_ptr<Runtime::HandleRegistry> registry_;
  Runtime::Thunk<int32_t(Runtime::ObjectRef)> add_;
  Runtime::Thunk<int32_t(Runtime::ObjectRef, Runtime::ObjectRef)> addMethod_;
  Runtime::Thunk<void(int32_t)> free_;
  Runtime::Thunk<int32_t(int64_t, int32_t, int64_t)> run_;
  Runtime::Thunk<Runtime::ObjectRef()> takeFailure_;
  std::vector<int32_t> released_;
  std::vector<std::string> frames_;  // by number: the frame its thunk shows at the bottom of a managed trace
};

// A call's number in its batch, released with it.
struct BatchMembership {
  std::shared_ptr<ManagedBatch> batch;
  int32_t number = -1;

  BatchMembership() = default;
  BatchMembership(const BatchMembership&) = delete;
  BatchMembership& operator=(const BatchMembership&) = delete;
  ~BatchMembership() { Reset(); }
  // Lets the number go.
  void Reset() noexcept {
    if (batch) batch->Release(number);
    number = -1;
  }
  template <typename R>
  Core::LifeCycleCall<R> Join(Core::LifeCycleCall<R> call) const {
    if (!batch || number < 0) return call;
    return std::move(call).InBatch(batch.get(), number);
  }
};

}  // namespace Kavra::Facade
