#pragma once
// Internal calls: C++ functions behind the facade's `extern` methods.
//
//   Icall<&F>("Method")      one entry: F is a plain C++ function; its parameters and result are converted by
//                            IcallType (marshal.h) and every exception it throws becomes a pending managed
//                            exception (native_error.h), so no C++ unwind ever crosses a managed frame
//   IcallRegistry::Add       one table per facade class: Add("Engine.Debug", {Icall<&F>("LogText"), …})
//   Icalls()                 the process's registry; entries added before the host starts are bound when it
//                            starts, later ones at once
//   IcallSignature           the managed types an entry's C++ function takes and gives, kept with the entry so
//                            that the two sides can be compared (icall_check.h)
//
// A method name may carry the runtime's signature form, "Print(string)", to bind one overload; without it the
// entry binds every overload of that name.

#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "runtime/marshal.h"
#include "runtime/native_error.h"

namespace Runtime {

// Managed type names as IcallType gives them: "System.Int32", "Engine.Vector3", "System.String[]", "object"
// for any reference type, "System.Void" for no result, "?" for a C++ type without a managed name.
struct IcallSignature {
  std::string result;
  std::vector<std::string> params;
};

struct IcallEntry {
  std::string method;
  const void* function;
  IcallSignature (*signature)() = nullptr;  // none for an entry made without Icall<&F>
};

class IcallRegistry {
 public:
  // Registers the internal calls of one facade class ("Namespace.Class", nested classes as "Outer/Inner").
  // A name registered twice throws Engine::Exception (System.InvalidOperationException).
  void Add(std::string_view managedClass, std::initializer_list<IcallEntry> entries);
  // Whether "Namespace.Class::Method" (or its signature form) is registered.
  bool Contains(std::string_view fullName) const;
  std::vector<std::string> Names() const;
  // Every entry, under its full name, in registration order.
  std::vector<IcallEntry> Entries() const;

  // Binds every entry with the runtime and binds later ones as they come. Called by Host::Start.
  void BindAll();

 private:
  mutable std::mutex mutex_;
  std::deque<IcallEntry> entries_;  // full names; a deque, so names handed to the runtime never move
  std::unordered_set<std::string> names_;
  bool bound_ = false;
};

IcallRegistry& Icalls();

namespace detail {
template <typename T>
std::string IcallManagedName() {
  using D = std::decay_t<T>;
  if constexpr (std::is_void_v<D>)
    return "System.Void";
  else if constexpr (requires { IcallType<D>::ManagedName(); })
    return std::string(IcallType<D>::ManagedName());
  else
    return "?";
}

template <typename R>
struct IcallResult {
  using Raw = typename IcallType<std::decay_t<R>>::Raw;
};
template <>
struct IcallResult<void> {
  using Raw = void;
};

template <auto F>
struct IcallAdapter;
template <typename R, typename... A, R (*F)(A...)>
struct IcallAdapter<F> {
  using Result = typename IcallResult<R>::Raw;

  static Result Call(typename IcallType<std::decay_t<A>>::Raw... raw) noexcept {
    MonoException* pending = nullptr;
    try {
      if constexpr (std::is_void_v<R>) {
        F(IcallType<std::decay_t<A>>::In(raw)...);
        return;
      } else {
        return IcallType<std::decay_t<R>>::Out(F(IcallType<std::decay_t<A>>::In(raw)...));
      }
    } catch (...) {
      pending = ManagedExceptionFromCurrent();
    }
    // F's frames and the C++ exception object are gone by now; the runtime throws the pending exception in
    // the managed caller as soon as Call returns.
    SetPendingException(pending);
    if constexpr (!std::is_void_v<R>) return Result{};
  }

  static IcallSignature Signature() { return {IcallManagedName<R>(), {IcallManagedName<A>()...}}; }
};
}  // namespace detail

template <auto F>
IcallEntry Icall(std::string_view method) {
  return {std::string(method), reinterpret_cast<const void*>(&detail::IcallAdapter<F>::Call),
          &detail::IcallAdapter<F>::Signature};
}

}  // namespace Runtime
