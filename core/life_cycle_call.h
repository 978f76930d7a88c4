#pragma once
// The work and the tests of dispatcher entries.
//
//   LifeCycleCall<R>     a parameterless callable: a function pointer with a context, nothing more per call
//   LifeCycleAction      LifeCycleCall<void>, the work of an entry
//   LifeCycleCondition   LifeCycleCall<bool>, the test made before each run
//   StaleEntry           thrown by work or a test whose object is gone for good; the dispatcher drops the entry
//   LifeCycleBatch       runs the work of many entries in one go (a managed loop), by their batch numbers
//
// A call is one indirect call through a function pointer: no allocation, no reference counting. What a call
// needs beyond its context (a C++ callable, a managed method with its object, a delegate) is built once, when
// the entry is made, and shared by copies of the call.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/exception.h"

namespace Kavra::Core {

// Runs, in one go, the work of consecutive entries of a pass that all name this batch. Each entry's work has
// its number here (what the batch keeps of it); `numbers` are in pass order.
class LifeCycleBatch {
 public:
  virtual ~LifeCycleBatch() = default;
  // Runs the entries in order and stops early after one that failed (`failure` is then its exception) or
  // during whose run Engine::PassChanges::count moved (the pass must look again at what follows). Returns how
  // many ran, a failing one included; 0 when it cannot run any now (the pass then calls the entry's function).
  virtual std::size_t Run(std::span<const int32_t> numbers, std::exception_ptr& failure) = 0;
};

template <typename R>
class LifeCycleCall {
 public:
  using Function = R (*)(void* context);

  // None: an entry without work does nothing; a test must not be none.
  LifeCycleCall() = default;
  LifeCycleCall(std::nullptr_t) {}
  // A plain function and its context; nothing is allocated, and the context must outlive the call.
  LifeCycleCall(Function function, void* context) : function_(function), context_(function ? context : nullptr) {}
  // Any C++ callable, copied once onto the heap here.
  template <typename F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, LifeCycleCall> && !std::is_convertible_v<F, Function> &&
           std::is_invocable_r_v<R, std::remove_cvref_t<F>&>) LifeCycleCall(F&& callable) {
    using Stored = std::remove_cvref_t<F>;
    auto stored = std::make_shared<Stored>(std::forward<F>(callable));
    context_ = stored.get();
    function_ = [](void* context) -> R {
      if constexpr (std::is_void_v<R>)
        (*static_cast<Stored*>(context))();
      else
        return static_cast<R>((*static_cast<Stored*>(context))());
    };
    owner_ = std::move(stored);
  }
  // A function whose context is kept alive by `owner` (the runtime glue's managed calls); `tag` names what
  // the work belongs to (a managed domain), for removal before it goes.
  static LifeCycleCall Owned(Function function, std::shared_ptr<void> owner, const void* tag = nullptr) {
    LifeCycleCall call(function, owner.get());
    call.owner_ = std::move(owner);
    call.tag_ = tag;
    return call;
  }

  // The same call, also runnable in `batch` under `number` (both kept alive by the owner).
  LifeCycleCall InBatch(LifeCycleBatch* batch, int32_t number) && {
    batch_ = batch;
    number_ = number;
    return std::move(*this);
  }

  explicit operator bool() const { return function_ != nullptr; }
  // @warning Not on none.
  R operator()() const { return function_(context_); }

  Function GetFunction() const { return function_; }
  void* Context() const { return context_; }
  const void* Tag() const { return tag_; }
  // Null when the call runs only on its own.
  LifeCycleBatch* Batch() const { return batch_; }
  int32_t BatchNumber() const { return number_; }

 private:
  Function function_ = nullptr;
  void* context_ = nullptr;
  std::shared_ptr<void> owner_;
  const void* tag_ = nullptr;
  LifeCycleBatch* batch_ = nullptr;
  int32_t number_ = -1;
};

using LifeCycleAction = LifeCycleCall<void>;
using LifeCycleCondition = LifeCycleCall<bool>;

// Work or a test that can never succeed again: its object or scene object was destroyed, or the domain of
// its managed code unloaded. The dispatcher removes the entry; `quiet` ones (expected after a hot reload)
// are not logged.
class StaleEntry : public Engine::Exception {
 public:
  explicit StaleEntry(std::string message, bool quiet = false)
      : Engine::Exception("Engine.MissingReferenceException", std::move(message)), quiet_(quiet) {}
  bool Quiet() const { return quiet_; }

 private:
  bool quiet_;
};

}  // namespace Kavra::Core
