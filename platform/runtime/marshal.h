#pragma once
// Every conversion between native and managed data, in one place.
//
//   Marshal::ToUtf8 / NewString      strings (UTF-8 <-> the runtime's UTF-16)
//   Marshal::ToBytes / NewByteArray  byte[]
//   Marshal::Box                     a primitive or mirrored struct as a managed object
//   IcallType<T>                     how a C++ parameter or result of an internal call crosses the boundary
//
// Internal calls see exactly these managed forms: bool as one byte (so that no stray high bits reach a C++
// bool), numbers and mirrored structs by value, strings as MonoString*, objects as MonoObject*.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/mono_fwd.h"
#include "runtime/object_ref.h"
#include "runtime/value_types.h"

namespace Runtime {

namespace Marshal {
// Null gives "".
std::string ToUtf8(MonoString* text);
// Null gives none.
std::optional<std::string> ToOptionalUtf8(MonoString* text);
// A new managed string in the current domain.
// @warning Call on an attached thread whose current domain is the target domain.
MonoString* NewString(std::string_view utf8);
MonoString* NewString(MonoDomain* domain, std::string_view utf8);

std::vector<std::byte> ToBytes(MonoArray* bytes);  // null gives an empty vector
MonoArray* NewByteArray(std::span<const std::byte> bytes);

// The boxed value, in the current domain. The class is looked up in the current domain's facades (mirrored
// structs) or in the core library (primitives).
ObjectRef BoxRaw(std::string_view managedName, const void* value);

// One-dimensional arrays of primitives, mirrored structs and strings, in the current domain. `elementName`
// is the managed element type ("System.Int32", "Engine.Vector2" …); the elements are copied bitwise.
MonoArray* NewValueArray(std::string_view elementName, std::size_t elementSize, const void* data, std::size_t count);
// Null gives an empty vector. Throws Engine::Exception (System.ArgumentException) for an array whose
// elements are not elementSize bytes wide.
void ReadValueArray(MonoArray* array, std::size_t elementSize, void* out, std::size_t count);
std::size_t ArrayLength(MonoArray* array);  // 0 for null
MonoArray* NewStringArray(std::span<const std::string> texts);
std::vector<std::string> ToStrings(MonoArray* texts);  // null gives an empty vector; null items give ""
template <MirroredValue T>
ObjectRef Box(const T& value) {
  return BoxRaw(ManagedNameOf<T>(), &value);
}
}  // namespace Marshal

// How a C++ type crosses an internal call: Raw is the managed-side form, In converts a managed argument for
// the C++ function, Out converts the C++ result back, ManagedName names the managed type it stands for
// ("object": any reference type).
template <typename T>
struct IcallType;

template <typename T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) struct IcallType<T> {
  using Raw = T;
  static T In(Raw v) { return v; }
  static Raw Out(T v) { return v; }
  static std::string ManagedName() {
    if constexpr (PrimitiveValue<T>)
      return std::string(ManagedNameOf<T>());
    else
      return "?";  // e.g. long long, which no managed number matches by name
  }
};
template <>
struct IcallType<bool> {
  using Raw = uint8_t;  // the managed bool
  static bool In(Raw v) { return v != 0; }
  static Raw Out(bool v) { return v ? 1 : 0; }
  static std::string ManagedName() { return "System.Boolean"; }
};
template <MirrorStruct T>
struct IcallType<T> {
  using Raw = T;
  static T In(Raw v) { return v; }
  static Raw Out(T v) { return v; }
  static std::string ManagedName() { return std::string(ManagedNameOf<T>()); }
};
template <>
struct IcallType<std::string> {
  using Raw = MonoString*;
  static std::string In(Raw v) { return Marshal::ToUtf8(v); }
  static Raw Out(const std::string& v) { return Marshal::NewString(v); }
  static std::string ManagedName() { return "System.String"; }
};
template <>
struct IcallType<std::optional<std::string>> {
  using Raw = MonoString*;
  static std::optional<std::string> In(Raw v) { return Marshal::ToOptionalUtf8(v); }
  static Raw Out(const std::optional<std::string>& v) { return v ? Marshal::NewString(*v) : nullptr; }
  static std::string ManagedName() { return "System.String"; }
};
template <>
struct IcallType<ObjectRef> {
  using Raw = MonoObject*;
  static ObjectRef In(Raw v) { return ObjectRef(v); }
  static Raw Out(ObjectRef v) { return v.Raw(); }
  static std::string ManagedName() { return "object"; }
};
template <>
struct IcallType<std::vector<std::byte>> {
  using Raw = MonoArray*;
  static std::vector<std::byte> In(Raw v) { return Marshal::ToBytes(v); }
  static Raw Out(const std::vector<std::byte>& v) { return Marshal::NewByteArray(v); }
  static std::string ManagedName() { return "System.Byte[]"; }
};

template <typename T>
requires(MirroredValue<T> && !std::is_same_v<T, bool> &&
         !std::is_same_v<T, std::byte>) struct IcallType<std::vector<T>> {
  using Raw = MonoArray*;
  static std::vector<T> In(Raw v) {
    std::vector<T> out(Marshal::ArrayLength(v));
    Marshal::ReadValueArray(v, sizeof(T), out.data(), out.size());
    return out;
  }
  static Raw Out(const std::vector<T>& v) {
    return Marshal::NewValueArray(ManagedNameOf<T>(), sizeof(T), v.data(), v.size());
  }
  static std::string ManagedName() { return std::string(ManagedNameOf<T>()) + "[]"; }
};
// bool[] crosses as the managed one-byte booleans.
template <>
struct IcallType<std::vector<bool>> {
  using Raw = MonoArray*;
  static std::vector<bool> In(Raw v) {
    std::vector<uint8_t> bytes(Marshal::ArrayLength(v));
    Marshal::ReadValueArray(v, 1, bytes.data(), bytes.size());
    return std::vector<bool>(bytes.begin(), bytes.end());
  }
  static Raw Out(const std::vector<bool>& v) {
    std::vector<uint8_t> bytes(v.begin(), v.end());
    return Marshal::NewValueArray("System.Boolean", 1, bytes.data(), bytes.size());
  }
  static std::string ManagedName() { return "System.Boolean[]"; }
};
template <>
struct IcallType<std::vector<std::string>> {
  using Raw = MonoArray*;
  static std::vector<std::string> In(Raw v) { return Marshal::ToStrings(v); }
  static Raw Out(const std::vector<std::string>& v) { return Marshal::NewStringArray(v); }
  static std::string ManagedName() { return "System.String[]"; }
};
// A list that may be none (null array).
template <>
struct IcallType<std::optional<std::vector<std::string>>> {
  using Raw = MonoArray*;
  static std::optional<std::vector<std::string>> In(Raw v) {
    if (!v) return std::nullopt;
    return Marshal::ToStrings(v);
  }
  static Raw Out(const std::optional<std::vector<std::string>>& v) { return v ? Marshal::NewStringArray(*v) : nullptr; }
  static std::string ManagedName() { return "System.String[]"; }
};

}  // namespace Runtime
