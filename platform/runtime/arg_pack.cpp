/*
 * Turns one Arg into the pointer Mono expects for a parameter of a given managed type, or throws
 * System.ArgumentException. PackArg chooses by the type's code and hands the work to the helpers
 * above it. For a value type the result is the address of raw data, which lies in the caller's
 * ArgSlot, in the mirrored struct or inside a boxed object; for a reference type it is the object
 * pointer itself, also stored in the slot. The slot and whatever the Arg refers to must therefore
 * outlive the use of the result, and each argument needs its own slot.
 */
#include "runtime/arg_pack.h"

#include <cstring>
#include <limits>

#include "runtime/class.h"
#include "runtime/domain.h"

namespace Runtime::detail {

namespace {

// Never returns, which is why the switch cases below can end in a call to it without a return or
// break.
[[noreturn]] void Mismatch(MonoType* type, const Arg& arg, const SlotName& what) {
  throw Error("System.ArgumentException",
              "The " + what.Text() + " is a " + TypeFullName(type) + "; got " + arg.Describe() + ".");
}

// The integer value of an Int or UInt arg, if it fits [lo, hi].
template <typename T>
bool FitInteger(const Arg& arg, T& out) {
  if (arg.GetKind() == Arg::Kind::Int) {
    int64_t v = arg.Int();
    if constexpr (std::is_signed_v<T>) {
      if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    } else {
      // The sign is tested first because the cast would turn -1 into the largest uint64_t, which
      // would pass as in range for a 64-bit target.
      if (v < 0 || static_cast<uint64_t>(v) > std::numeric_limits<T>::max()) return false;
    }
    out = static_cast<T>(v);
    return true;
  }
  if (arg.GetKind() == Arg::Kind::UInt) {
    uint64_t v = arg.UInt();
    // The maximum of T is never negative, so widening it to uint64_t is exact. For int8_t, 200 is
    // refused because it exceeds 127.
    if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(v);
    return true;
  }
  return false;
}

template <typename T>
PackedArg PackInteger(MonoType* type, const Arg& arg, ArgSlot& slot, const SlotName& what) {
  T v{};
  if (!FitInteger(arg, v)) Mismatch(type, arg, what);
  // Copies just sizeof(T) bytes to the start of the slot, so the slot's address can be read as a
  // pointer to T.
  std::memcpy(&slot.u, &v, sizeof v);
  return {&slot.u};
}

// The slot keeps the object on the caller's stack, where the collector sees it.
PackedArg Reference(ArgSlot& slot, MonoObject* object) {
  slot.object = object;
  return {object};
}

MonoClass* CoreClass(const char* name) { return mono_class_from_name(mono_get_corlib(), "System", name); }

// A boxed form of a primitive or struct arg, for object parameters.
MonoObject* Box(MonoDomain* domain, const Arg& arg, ArgSlot& slot) {
  // Null, String and Object args are dealt with by PackArg before it calls this. A null result
  // makes the caller report a mismatch.
  switch (arg.GetKind()) {
    case Arg::Kind::Bool: {
      uint8_t b = arg.Int() != 0;
      return mono_value_box(domain, CoreClass("Boolean"), &b);
    }
    case Arg::Kind::Int: {
      int64_t v = arg.Int();
      // An object parameter gives no integer width, so the value decides: 5 is boxed as Int32,
      // 3000000000 as Int64 since it is above 2147483647.
      if (v >= INT32_MIN && v <= INT32_MAX) {
        int32_t i = static_cast<int32_t>(v);
        return mono_value_box(domain, CoreClass("Int32"), &i);
      }
      return mono_value_box(domain, CoreClass("Int64"), &v);
    }
    case Arg::Kind::UInt: {
      uint64_t v = arg.UInt();
      // Unsigned args stay unsigned: 3000000000 still fits UInt32 here, and 5 becomes UInt32, not
      // Int32.
      if (v <= UINT32_MAX) {
        uint32_t u = static_cast<uint32_t>(v);
        return mono_value_box(domain, CoreClass("UInt32"), &u);
      }
      return mono_value_box(domain, CoreClass("UInt64"), &v);
    }
    case Arg::Kind::Float: {
      float f = arg.Float();
      return mono_value_box(domain, CoreClass("Single"), &f);
    }
    case Arg::Kind::Double: {
      double d = arg.Double();
      return mono_value_box(domain, CoreClass("Double"), &d);
    }
    case Arg::Kind::Struct: {
      Domain* owner = Domain::FromRaw(domain);
      // The managed class is looked up by the mirror's name in the cache of the domain being
      // called; without a domain or class there is nothing to box as.
      Class* klass = owner ? owner->Cache().Mirror(arg.Text()) : nullptr;
      if (!klass) return nullptr;
      return mono_value_box(domain, klass->Raw(), const_cast<void*>(arg.StructData()));
    }
    default: (void)slot; return nullptr;
  }
}

}  // namespace

// With kind "argument", index 2, owner "A" and member "B" this gives "argument 2 of A.B"; with
// index 0 it gives "argument A.B". Owner and member are dereferenced, so both must be set.
std::string SlotName::Text() const {
  std::string text = kind;
  if (index > 0) text += " " + std::to_string(index) + " of";
  return text + " " + *owner + "." + *member;
}

PackedArg PackArg(MonoDomain* domain, MonoType* type, const Arg& arg, ArgSlot& slot, const SlotName& what) {
  // Must come before the type code is used: for a by-reference int, Mono reports the same code as
  // for a plain int.
  if (mono_type_is_byref(type))
    throw Error("System.ArgumentException",
                "The " + what.Text() + " is passed by reference, which reflective calls do not support.");
  const Arg::Kind kind = arg.GetKind();
  int t = mono_type_get_type(type);
  MonoClass* klass = mono_class_from_mono_type(type);

  // Enums take their underlying integer, or a boxed value of the same enum.
  if (t == MONO_TYPE_VALUETYPE && klass && mono_class_is_enum(klass)) {
    if (kind == Arg::Kind::Object && mono_object_get_class(arg.Object().Raw()) == klass) {
      return {mono_object_unbox(arg.Object().Raw())};
    }
    // Only the code changes; type still names the enum, so a mismatch message shows the enum and
    // not its integer type. A box of another enum ends in such a mismatch, as the integer cases
    // accept no objects.
    t = mono_type_get_type(mono_class_enum_basetype(klass));
  }

  switch (t) {
    case MONO_TYPE_BOOLEAN:
      if (kind != Arg::Kind::Bool) Mismatch(type, arg, what);
      // A managed bool is one byte, so the rest of the value is cleared and only the first byte is
      // set.
      slot.u = 0;
      *reinterpret_cast<uint8_t*>(&slot.u) = arg.Int() != 0;
      return {&slot.u};
    // A char is given as its UTF-16 code unit, an integer from 0 to 65535; 65 passes 'A'.
    case MONO_TYPE_CHAR: return PackInteger<uint16_t>(type, arg, slot, what);
    case MONO_TYPE_I1: return PackInteger<int8_t>(type, arg, slot, what);
    case MONO_TYPE_U1: return PackInteger<uint8_t>(type, arg, slot, what);
    case MONO_TYPE_I2: return PackInteger<int16_t>(type, arg, slot, what);
    case MONO_TYPE_U2: return PackInteger<uint16_t>(type, arg, slot, what);
    case MONO_TYPE_I4: return PackInteger<int32_t>(type, arg, slot, what);
    case MONO_TYPE_U4: return PackInteger<uint32_t>(type, arg, slot, what);
    case MONO_TYPE_I8: return PackInteger<int64_t>(type, arg, slot, what);
    case MONO_TYPE_U8: return PackInteger<uint64_t>(type, arg, slot, what);
    // Native integers are range-checked against the pointer width of the running platform.
    case MONO_TYPE_I: return PackInteger<intptr_t>(type, arg, slot, what);
    case MONO_TYPE_U: return PackInteger<uintptr_t>(type, arg, slot, what);
    case MONO_TYPE_R4:
      switch (kind) {
        case Arg::Kind::Float: slot.f = arg.Float(); break;
        case Arg::Kind::Double: slot.f = static_cast<float>(arg.Double()); break;
        // Integers are rounded to the nearest representable value, not refused: 16777217 becomes
        // 16777216 as a float.
        case Arg::Kind::Int: slot.f = static_cast<float>(arg.Int()); break;
        case Arg::Kind::UInt: slot.f = static_cast<float>(arg.UInt()); break;
        default: Mismatch(type, arg, what);
      }
      return {&slot.f};
    case MONO_TYPE_R8:
      switch (kind) {
        case Arg::Kind::Float: slot.d = arg.Float(); break;
        case Arg::Kind::Double: slot.d = arg.Double(); break;
        case Arg::Kind::Int: slot.d = static_cast<double>(arg.Int()); break;
        case Arg::Kind::UInt: slot.d = static_cast<double>(arg.UInt()); break;
        default: Mismatch(type, arg, what);
      }
      return {&slot.d};
    case MONO_TYPE_STRING:
      if (kind == Arg::Kind::Null) return Reference(slot, nullptr);
      // The length is passed explicitly because a string_view need not end in a zero byte.
      if (kind == Arg::Kind::String)
        return Reference(slot, reinterpret_cast<MonoObject*>(mono_string_new_len(
                                   domain, arg.Text().data(), static_cast<unsigned>(arg.Text().size()))));
      // Comparing the exact class is enough, since System.String is sealed.
      if (kind == Arg::Kind::Object && mono_object_get_class(arg.Object().Raw()) == mono_get_string_class())
        return Reference(slot, arg.Object().Raw());
      Mismatch(type, arg, what);
    case MONO_TYPE_OBJECT:
      switch (kind) {
        case Arg::Kind::Null: return Reference(slot, nullptr);
        case Arg::Kind::Object: return Reference(slot, arg.Object().Raw());
        case Arg::Kind::String:
          return Reference(slot, reinterpret_cast<MonoObject*>(mono_string_new_len(
                                     domain, arg.Text().data(), static_cast<unsigned>(arg.Text().size()))));
        default:
          if (MonoObject* boxed = Box(domain, arg, slot)) return Reference(slot, boxed);
          Mismatch(type, arg, what);
      }
    case MONO_TYPE_CLASS:
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_ARRAY:
    case MONO_TYPE_GENERICINST:
      // A generic instance can be either sort: List<int> is handled here, while a generic struct
      // falls through to the value type case. Every path inside this block returns or throws.
      if (klass && !mono_class_is_valuetype(klass)) {
        if (kind == Arg::Kind::Null) return Reference(slot, nullptr);
        // Subclasses and implementers of an interface are accepted, unlike the value type case,
        // which needs the exact class.
        if (kind == Arg::Kind::Object && mono_object_isinst(arg.Object().Raw(), klass))
          return Reference(slot, arg.Object().Raw());
        // Text can also go to an interface that String implements, such as IComparable.
        if (kind == Arg::Kind::String && mono_class_is_assignable_from(klass, mono_get_string_class()))
          return Reference(slot, reinterpret_cast<MonoObject*>(mono_string_new_len(
                                     domain, arg.Text().data(), static_cast<unsigned>(arg.Text().size()))));
        Mismatch(type, arg, what);
      }
      [[fallthrough]];
    case MONO_TYPE_VALUETYPE: {
      if (!klass) Mismatch(type, arg, what);
      uint32_t align = 0;
      // The full name and the size must both agree, so a 12-byte mirror is refused for a 16-byte
      // managed struct of the same name. Mono writes the alignment to align, which is not needed
      // here.
      if (kind == Arg::Kind::Struct && arg.Text() == ClassFullName(klass) &&
          static_cast<int32_t>(arg.StructSize()) == mono_class_value_size(klass, &align)) {
        // Points at the caller's own struct without copying it into the slot.
        return {const_cast<void*>(arg.StructData())};
      }
      if (kind == Arg::Kind::Object && mono_object_get_class(arg.Object().Raw()) == klass) {
        return {mono_object_unbox(arg.Object().Raw())};
      }
      Mismatch(type, arg, what);
    }
    // Pointer parameters, for example, end here.
    default:
      throw Error("System.ArgumentException",
                  "The " + what.Text() + " is a " + TypeFullName(type) + ", which reflective calls do not support.");
  }
}

}  // namespace Runtime::detail
