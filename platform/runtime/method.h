#pragma once
// A managed method: its signature and reflective invocation.
//
// Invoke is the reflective road, for one-off calls by name: it checks every Arg against the parameter types
// and goes through the runtime's invoke. Per-frame calls bind a Thunk (thunk.h) once instead.
//
// Exceptions: a managed exception thrown by the method reaches the caller as ManagedException, or, with the
// out-parameter form, in `error` while the call returns null. Bad arguments (count, kinds, a null or
// foreign receiver) throw Engine::Exception (System.ArgumentException, System.NullReferenceException) before
// any managed code runs.

#include <atomic>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/arg.h"
#include "runtime/mono_fwd.h"
#include "runtime/object_ref.h"

namespace Runtime {

class Class;
class ManagedException;

// The managed form of a thunk's parameter or result (see thunk.h).
enum class ThunkKind : uint8_t { Void, Bool, Int32, UInt32, Int64, UInt64, Float, Double, Object };

class Method {
 public:
  Method(const Class& owner, MonoMethod* raw);
  Method(const Method&) = delete;
  Method& operator=(const Method&) = delete;

  // The declaring class.
  const Class& Owner() const { return *owner_; }
  MonoMethod* Raw() const { return raw_; }
  const std::string& Name() const { return name_; }
  int ParamCount() const { return static_cast<int>(paramTypes_.size()); }
  // Full names of the parameter types ("System.Int32", "Engine.Vector3", "System.String[]"), in order;
  // by-ref parameters end in "&".
  const std::vector<std::string>& ParamTypeNames() const { return paramTypes_; }
  const std::string& ReturnTypeName() const { return returnType_; }  // "System.Void" for none
  bool IsStatic() const;
  bool IsVirtual() const;
  bool IsPublic() const;
  bool IsInternalCall() const;
  bool IsConstructor() const { return name_ == ".ctor" || name_ == ".cctor"; }

  // Calls the method: statics with a null receiver; instance methods on `self`, virtually (an override in
  // self's class runs), as reflection would. Returns the result, boxed for value types; null for void.
  ObjectRef Invoke(ObjectRef self, std::span<const Arg> args) const;
  ObjectRef Invoke(ObjectRef self, std::initializer_list<Arg> args = {}) const {
    return Invoke(self, std::span<const Arg>(args.begin(), args.size()));
  }
  ObjectRef Invoke(ObjectRef self, std::span<const Arg> args, std::optional<ManagedException>& error) const;
  // Calls exactly this method, never an override (what `base.M()` does in C#).
  ObjectRef InvokeNonVirtual(ObjectRef self, std::span<const Arg> args) const;
  // InvokeNonVirtual on a `self` the caller already knows to be an instance of the method's class (a
  // constructor on an object just made of it): every check but that one.
  ObjectRef InvokeNonVirtualOnInstanceOfOwner(ObjectRef self, std::span<const Arg> args) const;

  // The method's reflection object (a System.Reflection.MethodInfo of its domain), for managed code that
  // binds it itself; null when the runtime cannot make one.
  ObjectRef ReflectionObject() const;

  // The method's unmanaged thunk after checking that its signature is `result(params…)`; throws
  // Engine::Exception (System.ArgumentException) naming the mismatch. The thunk itself is made once.
  void* BindThunk(ThunkKind result, std::span<const ThunkKind> params) const;

 private:
  ObjectRef DoInvoke(ObjectRef self, std::span<const Arg> args, bool isVirtual, std::optional<ManagedException>& error,
                     bool checkClass = true) const;

  const Class* owner_;
  MonoMethod* raw_;
  std::string name_;
  std::string returnType_;
  std::vector<std::string> paramTypes_;
  mutable std::atomic<void*> thunk_{nullptr};
};

}  // namespace Runtime
