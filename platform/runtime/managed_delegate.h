#pragma once
// A managed delegate held by native code and called with native arguments.
//
//   ManagedDelegate<int(int, int)> add(delegateObject);   // checks the arity of the delegate's Invoke
//   int sum = add(2, 3);                                  // from any thread: unknown threads attach first
//
// Arguments convert as Arg does (numbers, bool, strings, ObjectRef, mirrored structs); the result as
// ObjectRef::Unbox (numbers, bool, mirrored structs), as text (std::string; null gives "") or as ObjectRef.
// A managed exception of the delegate reaches the caller as ManagedException.
// A signature of numbers and bools only (any result a thunk returns) that matches the delegate's Invoke
// exactly is called through a thunk of it: no argument packing, no boxed result. Others take the checked
// reflective call.

#include <string>
#include <type_traits>

#include "runtime/arg.h"
#include "runtime/gc_handle.h"
#include "runtime/method.h"
#include "runtime/object_ref.h"
#include "runtime/thunk.h"

namespace Runtime {

namespace detail {
// The delegate's Invoke after checking that `delegate` is a delegate taking `paramCount` arguments; throws
// Engine::Exception (System.ArgumentException) otherwise.
const Method& DelegateInvoke(ObjectRef delegate, int paramCount);
bool DelegatesEqual(const GcHandle& a, const GcHandle& b);
// Attaches the thread and enters the handle's domain for the scope.
class DelegateCallScope {
 public:
  explicit DelegateCallScope(const GcHandle& handle);
  ~DelegateCallScope();
  DelegateCallScope(const DelegateCallScope&) = delete;
  DelegateCallScope& operator=(const DelegateCallScope&) = delete;
  ObjectRef Target() const { return target_; }

 private:
  MonoDomain* previous_ = nullptr;
  ObjectRef target_;
};

// A thunk takes it as it is, with nothing to check per call (objects would go unchecked, so they do not count).
template <typename T>
concept DirectArgument = requires {
  ThunkTraits<T>::Kind;
}
&&!std::is_same_v<T, ObjectRef> && !std::is_void_v<T>;
template <typename T>
concept DirectResult = requires {
  ThunkTraits<T>::Kind;
};

template <typename T>
T FromResult(ObjectRef result) {
  if constexpr (std::is_same_v<T, ObjectRef>)
    return result;
  else if constexpr (std::is_same_v<T, std::string>)
    return result.Utf8();
  else
    return result.Unbox<T>();
}
}  // namespace detail

template <typename Sig>
class ManagedDelegate;

template <typename R, typename... A>
class ManagedDelegate<R(A...)> {
 public:
  ManagedDelegate() = default;
  // Holds `delegate` strongly; a null delegate gives an empty one.
  explicit ManagedDelegate(ObjectRef delegate) {
    if (delegate.IsNull()) return;
    invoke_ = &detail::DelegateInvoke(delegate, static_cast<int>(sizeof...(A)));
    if constexpr (kDirect) {
      // A parameter that needs boxing or widening (an object, a long for an int) stays reflective.
      try {
        direct_ = Thunk<R(A...)>(*invoke_);
      } catch (const Engine::Exception&) {
      }
    }
    handle_ = GcHandle::Strong(delegate);
  }

  bool IsEmpty() const { return !handle_.IsHeld(); }
  explicit operator bool() const { return !IsEmpty(); }
  const GcHandle& Handle() const { return handle_; }

  // Throws Engine::Exception (System.NullReferenceException) when empty or when its domain has unloaded.
  R operator()(A... args) const {
    detail::DelegateCallScope scope(handle_);
    if constexpr (kDirect) {
      if (direct_.IsBound()) return direct_(scope.Target(), args...);
    }
    return Reflective(scope.Target(), args...);
  }

  // The managed Delegate.Equals: the same method on the same target, even for two delegate objects.
  bool Equals(const ManagedDelegate& other) const { return detail::DelegatesEqual(handle_, other.handle_); }

 private:
  static constexpr bool kDirect = detail::DirectResult<R> && (detail::DirectArgument<A> && ...);

  R Reflective(ObjectRef target, A... args) const {
    const Arg packed[] = {Arg(args)..., Arg(nullptr)};
    ObjectRef result = invoke_->Invoke(target, std::span<const Arg>(packed, sizeof...(A)));
    if constexpr (!std::is_void_v<R>) return detail::FromResult<R>(result);
  }

  struct NoThunk {};
  GcHandle handle_;
  const Method* invoke_ = nullptr;
  std::conditional_t<kDirect, Thunk<R(A...)>, NoThunk> direct_;
};

}  // namespace Runtime
