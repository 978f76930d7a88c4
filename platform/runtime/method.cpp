/*
 * Wraps one runtime method for two kinds of call. The constructor turns the signature into type
 * names, and their count later serves as the expected argument count. The reflective entry points
 * end in DoInvoke, which checks the arguments and receiver, picks the target, packs the arguments
 * and reports a managed exception through an optional; the forms without that out-parameter throw
 * it instead. BindThunk checks the signature against the requested kinds and returns a pointer
 * cached in thunk_.
 */
#include "runtime/method.h"

#include "runtime/arg_pack.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/managed_exception.h"
#include "runtime/mono_api.h"

namespace Runtime {

namespace {
using detail::Error;

// Reflective calls pack their arguments on the stack (see ArgSlot); more than this is refused.
constexpr std::size_t kMaxArgs = 16;

const char* KindName(ThunkKind kind) {
  switch (kind) {
    case ThunkKind::Void: return "void";
    case ThunkKind::Bool: return "bool";
    case ThunkKind::Int32: return "int32";
    case ThunkKind::UInt32: return "uint32";
    case ThunkKind::Int64: return "int64";
    case ThunkKind::UInt64: return "uint64";
    case ThunkKind::Float: return "float";
    case ThunkKind::Double: return "double";
    case ThunkKind::Object: return "object reference";
  }
  return "?";
}

// Decides whether a thunk may carry `type` as `kind`. The match is exact, with no widening: a
// UInt32 parameter is refused for ThunkKind::Int32, and a type without a kind of its own, such as
// Int16 or a non-enum struct, matches nothing.
bool Matches(MonoType* type, ThunkKind kind) {
  if (mono_type_is_byref(type)) return false;
  int t = mono_type_get_type(type);
  MonoClass* klass = mono_class_from_mono_type(type);
  // An enum is judged by its underlying type, so one stored as a 32-bit int matches Int32.
  if (t == MONO_TYPE_VALUETYPE && klass && mono_class_is_enum(klass))
    t = mono_type_get_type(mono_class_enum_basetype(klass));
  switch (kind) {
    case ThunkKind::Void: return t == MONO_TYPE_VOID;
    case ThunkKind::Bool: return t == MONO_TYPE_BOOLEAN;
    case ThunkKind::Int32: return t == MONO_TYPE_I4;
    case ThunkKind::UInt32: return t == MONO_TYPE_U4;
    case ThunkKind::Int64: return t == MONO_TYPE_I8;
    case ThunkKind::UInt64: return t == MONO_TYPE_U8;
    case ThunkKind::Float: return t == MONO_TYPE_R4;
    case ThunkKind::Double: return t == MONO_TYPE_R8;
    case ThunkKind::Object:
      // A generic instance can be either sort, so its class decides: List<int> is a reference and
      // passes, Nullable<int> is a value type and does not.
      return t == MONO_TYPE_STRING || t == MONO_TYPE_OBJECT || t == MONO_TYPE_CLASS || t == MONO_TYPE_SZARRAY ||
             t == MONO_TYPE_ARRAY || (t == MONO_TYPE_GENERICINST && klass && !mono_class_is_valuetype(klass));
  }
  return false;
}
}  // namespace

Method::Method(const Class& owner, MonoMethod* raw) : owner_(&owner), raw_(raw), name_(mono_method_get_name(raw)) {
  MonoMethodSignature* sig = mono_method_signature(raw);
  // Without a signature the return type name and the parameter list stay empty, so ParamCount
  // gives 0.
  if (!sig) return;
  returnType_ = detail::TypeFullName(mono_signature_get_return_type(sig));
  void* iter = nullptr;
  while (MonoType* t = mono_signature_get_params(sig, &iter)) paramTypes_.push_back(detail::TypeFullName(t));
}

ObjectRef Method::ReflectionObject() const {
  MonoDomain* domain = owner_->Owner().Raw();
  if (domain == nullptr) return {};
  DomainScope scope(domain);
  return ObjectRef(reinterpret_cast<MonoObject*>(mono_method_get_object(domain, raw_, owner_->Raw())));
}

bool Method::IsStatic() const { return (mono_method_get_flags(raw_, nullptr) & MONO_METHOD_ATTR_STATIC) != 0; }
bool Method::IsVirtual() const { return (mono_method_get_flags(raw_, nullptr) & MONO_METHOD_ATTR_VIRTUAL) != 0; }
bool Method::IsPublic() const {
  // Accessibility is a number held in several bits, not a flag, so it is masked and compared
  // whole. Protected is 4 and public is 6: a plain bit test against 6 would accept both.
  return (mono_method_get_flags(raw_, nullptr) & MONO_METHOD_ATTR_ACCESS_MASK) == MONO_METHOD_ATTR_PUBLIC;
}
bool Method::IsInternalCall() const {
  uint32_t implFlags = 0;
  mono_method_get_flags(raw_, &implFlags);
  return (implFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0;
}

ObjectRef Method::Invoke(ObjectRef self, std::span<const Arg> args) const {
  std::optional<ManagedException> error;
  ObjectRef result = DoInvoke(self, args, true, error);
  if (error) throw *error;
  return result;
}

ObjectRef Method::Invoke(ObjectRef self, std::span<const Arg> args, std::optional<ManagedException>& error) const {
  return DoInvoke(self, args, true, error);
}

ObjectRef Method::InvokeNonVirtual(ObjectRef self, std::span<const Arg> args) const {
  std::optional<ManagedException> error;
  ObjectRef result = DoInvoke(self, args, false, error);
  if (error) throw *error;
  return result;
}

ObjectRef Method::InvokeNonVirtualOnInstanceOfOwner(ObjectRef self, std::span<const Arg> args) const {
  std::optional<ManagedException> error;
  ObjectRef result = DoInvoke(self, args, false, error, false);
  if (error) throw *error;
  return result;
}

ObjectRef Method::DoInvoke(ObjectRef self, std::span<const Arg> args, bool isVirtual,
                           std::optional<ManagedException>& error, bool checkClass) const {
  const Domain& domain = owner_->Owner();
  auto where = [this] { return owner_->FullName() + "." + name_; };
  if (args.size() != paramTypes_.size())
    throw Error("System.ArgumentException", where() + " takes " + std::to_string(paramTypes_.size()) + " arguments; " +
                                                std::to_string(args.size()) + " were given.");
  // Keeps the packing loop inside slots and params: 16 arguments pass, 17 are refused.
  if (args.size() > kMaxArgs)
    throw Error("System.ArgumentException", where() + " has more parameters than a reflective call supports.");
  DomainScope scope(domain);

  MonoMethod* target = raw_;
  void* receiver = nullptr;
  if (!IsStatic()) {
    if (!self)
      throw Engine::Exception::NullReference("The instance method " + where() + " was called without an instance.");
    if (checkClass && !mono_object_isinst(self.Raw(), owner_->Raw()))
      throw Error("System.ArgumentException",
                  "The instance method " + where() + " was called on a " + self.ClassName() + ".");
    // The override is chosen before the receiver because the target's class decides how `this` is
    // passed. For Object.ToString on a boxed Int32 the target becomes Int32.ToString, so the
    // receiver is the unboxed value; a struct that overrides nothing keeps a target in a reference
    // class and is passed boxed.
    if (isVirtual && IsVirtual()) target = mono_object_get_virtual_method(self.Raw(), raw_);
    // Value-type methods take a pointer to the value itself as `this`.
    receiver = mono_class_is_valuetype(mono_method_get_class(target)) ? mono_object_unbox(self.Raw()) : self.Raw();
  }

  // The packed arguments may live in these slots, so the array must stay in scope until the invoke
  // has returned.
  detail::ArgSlot slots[kMaxArgs];
  void* params[kMaxArgs] = {};
  MonoMethodSignature* sig = mono_method_signature(raw_);
  void* iter = nullptr;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Each call advances iter by one parameter, so it must run exactly once per argument to keep
    // types and values paired.
    MonoType* type = mono_signature_get_params(sig, &iter);
    detail::SlotName name{"argument", &owner_->FullName(), &name_, static_cast<int>(i + 1)};
    params[i] = detail::PackArg(domain.Raw(), type, args[i], slots[i], name).value;
  }

  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(target, receiver, args.empty() ? nullptr : params, &exception);
  if (exception) {
    // `error` is written only here. After a call that succeeds it still holds whatever the caller
    // passed in.
    error.emplace(ManagedException::FromObject(ObjectRef(exception)));
    return {};
  }
  return ObjectRef(result);
}

void* Method::BindThunk(ThunkKind result, std::span<const ThunkKind> params) const {
  const std::string where = owner_->FullName() + "." + name_;
  MonoMethodSignature* sig = mono_method_signature(raw_);
  if (!Matches(mono_signature_get_return_type(sig), result))
    throw Error("System.ArgumentException",
                "A thunk of " + where + " must return " + ReturnTypeName() + ", not " + KindName(result) + ".");
  if (params.size() != paramTypes_.size())
    throw Error("System.ArgumentException", "A thunk of " + where + " must take " + std::to_string(paramTypes_.size()) +
                                                " parameters, not " + std::to_string(params.size()) + ".");
  void* iter = nullptr;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (!Matches(mono_signature_get_params(sig, &iter), params[i]))
      throw Error("System.ArgumentException", "Parameter " + std::to_string(i + 1) + " of " + where + " is a " +
                                                  paramTypes_[i] + "; a thunk cannot pass it as " +
                                                  KindName(params[i]) + ".");
  // The checks above run even when a thunk is cached, since a later caller may ask for other
  // kinds. The acquire load pairs with the release store below, so a thread that sees the pointer
  // also sees everything written before it was published.
  if (void* thunk = thunk_.load(std::memory_order_acquire)) return thunk;
  DomainScope scope(owner_->Owner());
  void* thunk = mono_method_get_unmanaged_thunk(raw_);
  if (!thunk) throw Error("System.InvalidOperationException", "The runtime gave no thunk for " + where + ".");
  thunk_.store(thunk, std::memory_order_release);
  return thunk;
}

}  // namespace Runtime
