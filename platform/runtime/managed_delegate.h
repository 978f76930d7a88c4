#pragma once
// A managed delegate held by native code and called with native arguments.
//
//   ManagedDelegate<int(int, int)> add(delegateObject);   // checks the arity of the delegate's Invoke
//   int sum = add(2, 3);                                  // from any thread: unknown threads attach first
//
// Arguments convert as Arg does (numbers, bool, strings, ObjectRef, mirrored structs); the result as
// ObjectRef::Unbox (numbers, bool, mirrored structs), as text (std::string; null gives "") or as ObjectRef.
// A managed exception of the delegate reaches the caller as ManagedException.

#include <string>
#include <type_traits>

#include "runtime/arg.h"
#include "runtime/gc_handle.h"
#include "runtime/method.h"
#include "runtime/object_ref.h"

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
    handle_ = GcHandle::Strong(delegate);
  }

  bool IsEmpty() const { return !handle_.IsHeld(); }
  explicit operator bool() const { return !IsEmpty(); }
  const GcHandle& Handle() const { return handle_; }

  // Throws Engine::Exception (System.NullReferenceException) when empty or when its domain has unloaded.
  R operator()(A... args) const {
    detail::DelegateCallScope scope(handle_);
    const Arg packed[] = {Arg(args)..., Arg(nullptr)};
    ObjectRef result = invoke_->Invoke(scope.Target(), std::span<const Arg>(packed, sizeof...(A)));
    if constexpr (!std::is_void_v<R>) return detail::FromResult<R>(result);
  }

  // The managed Delegate.Equals: the same method on the same target, even for two delegate objects.
  bool Equals(const ManagedDelegate& other) const { return detail::DelegatesEqual(handle_, other.handle_); }

 private:
  GcHandle handle_;
  const Method* invoke_ = nullptr;
};

}  // namespace Runtime
