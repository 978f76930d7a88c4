#pragma once
// Typed direct calls into managed methods, for per-frame use.
//
//   Thunk<void()> update(*klass.FindMethod("Update", 0));   // checked once, here
//   update(instance);                                       // then a plain function call per frame
//
// The parameter pack is the managed signature without the receiver: void, bool, int32_t, uint32_t, int64_t,
// uint64_t, float, double and ObjectRef (any reference type) are allowed. A signature that does not match the
// method fails when the thunk is bound, not when it is first called. Static methods take a null receiver; a
// virtual method dispatches on the receiver's class, as a C# call does.
// A managed exception comes back as ManagedException, or in `error` with the out-parameter form.
//
// @warning Per call only a null receiver is checked: the receiver must be an instance of the method's class
//          and ObjectRef arguments instances of their parameters' types (reflective Invoke checks both).

#include <optional>
#include <type_traits>

#include "runtime/managed_exception.h"
#include "runtime/method.h"
#include "runtime/mono_fwd.h"
#include "runtime/object_ref.h"

namespace Runtime {

namespace detail {
template <typename T>
struct ThunkTraits;
#define KAVRA_RUNTIME_THUNK_TYPE(T, RAW, KIND)         \
  template <>                                          \
  struct ThunkTraits<T> {                              \
    using Raw = RAW;                                   \
    static constexpr ThunkKind Kind = ThunkKind::KIND; \
  }
KAVRA_RUNTIME_THUNK_TYPE(void, void, Void);
KAVRA_RUNTIME_THUNK_TYPE(bool, uint8_t, Bool);
KAVRA_RUNTIME_THUNK_TYPE(int32_t, int32_t, Int32);
KAVRA_RUNTIME_THUNK_TYPE(uint32_t, uint32_t, UInt32);
KAVRA_RUNTIME_THUNK_TYPE(int64_t, int64_t, Int64);
KAVRA_RUNTIME_THUNK_TYPE(uint64_t, uint64_t, UInt64);
KAVRA_RUNTIME_THUNK_TYPE(float, float, Float);
KAVRA_RUNTIME_THUNK_TYPE(double, double, Double);
KAVRA_RUNTIME_THUNK_TYPE(ObjectRef, MonoObject*, Object);
#undef KAVRA_RUNTIME_THUNK_TYPE

template <typename T>
typename ThunkTraits<T>::Raw ToThunk(T v) {
  if constexpr (std::is_same_v<T, bool>)
    return v ? 1 : 0;
  else if constexpr (std::is_same_v<T, ObjectRef>)
    return v.Raw();
  else
    return v;
}
template <typename T>
T FromThunk(typename ThunkTraits<T>::Raw v) {
  if constexpr (std::is_same_v<T, bool>)
    return v != 0;
  else if constexpr (std::is_same_v<T, ObjectRef>)
    return ObjectRef(v);
  else
    return v;
}

// Makes `domain` current on the calling thread (attaching it first when needed); returns the domain to
// restore, or null when nothing changed.
MonoDomain* EnterForThunk(MonoDomain* domain);
void LeaveForThunk(MonoDomain* previous);
[[noreturn]] void ThrowManaged(MonoException* exception);
ManagedException ReadManaged(MonoException* exception);
[[noreturn]] void ThrowNullReceiver(const Method* method);
}  // namespace detail

template <typename Sig>
class Thunk;

template <typename R, typename... A>
class Thunk<R(A...)> {
 public:
  Thunk() = default;
  explicit Thunk(const Method& method) : method_(&method) {
    static constexpr ThunkKind params[] = {detail::ThunkTraits<A>::Kind..., ThunkKind::Void};
    fn_ = method.BindThunk(detail::ThunkTraits<R>::Kind, std::span<const ThunkKind>(params, sizeof...(A)));
    static_ = method.IsStatic();
    domain_ = DomainOf(method);
  }

  bool IsBound() const { return fn_ != nullptr; }
  const Method* GetMethod() const { return method_; }

  // @warning The thunk's domain must still be loaded, and `self` must be an instance of the method's class
  //          (only null is checked per call).
  R operator()(ObjectRef self, A... args) const {
    MonoException* exception = nullptr;
    if constexpr (std::is_void_v<R>) {
      Raw(self, &exception, args...);
      if (exception) detail::ThrowManaged(exception);
    } else {
      R result = Raw(self, &exception, args...);
      if (exception) detail::ThrowManaged(exception);
      return result;
    }
  }
  R Call(ObjectRef self, A... args, std::optional<ManagedException>& error) const {
    MonoException* exception = nullptr;
    if constexpr (std::is_void_v<R>) {
      Raw(self, &exception, args...);
      if (exception) error.emplace(detail::ReadManaged(exception));
    } else {
      R result = Raw(self, &exception, args...);
      if (exception) {
        error.emplace(detail::ReadManaged(exception));
        return R{};
      }
      return result;
    }
  }

 private:
  using RawR = typename detail::ThunkTraits<R>::Raw;
  using InstanceFn = RawR (*)(MonoObject*, typename detail::ThunkTraits<A>::Raw..., MonoException**);
  using StaticFn = RawR (*)(typename detail::ThunkTraits<A>::Raw..., MonoException**);

  static MonoDomain* DomainOf(const Method& method);

  R Raw(ObjectRef self, MonoException** exception, A... args) const {
    if (!static_ && self.IsNull()) detail::ThrowNullReceiver(method_);
    struct Restore {
      MonoDomain* previous;
      ~Restore() {
        if (previous) detail::LeaveForThunk(previous);
      }
    } restore{detail::EnterForThunk(domain_)};
    if constexpr (std::is_void_v<R>) {
      if (static_)
        reinterpret_cast<StaticFn>(fn_)(detail::ToThunk<A>(args)..., exception);
      else
        reinterpret_cast<InstanceFn>(fn_)(self.Raw(), detail::ToThunk<A>(args)..., exception);
    } else {
      RawR raw = static_ ? reinterpret_cast<StaticFn>(fn_)(detail::ToThunk<A>(args)..., exception)
                         : reinterpret_cast<InstanceFn>(fn_)(self.Raw(), detail::ToThunk<A>(args)..., exception);
      return detail::FromThunk<R>(raw);
    }
  }

  const Method* method_ = nullptr;
  void* fn_ = nullptr;
  MonoDomain* domain_ = nullptr;
  bool static_ = false;
};

namespace detail {
MonoDomain* RawDomainOf(const Method& method);
}
template <typename R, typename... A>
MonoDomain* Thunk<R(A...)>::DomainOf(const Method& method) {
  return detail::RawDomainOf(method);
}

}  // namespace Runtime
