#pragma once
// A managed object reference for the stack of an attached thread.
//
// The collector scans native stacks conservatively and pins what it finds there, so an ObjectRef held in a
// local variable keeps its object alive and in place for as long as the variable lives. Anywhere else (a
// member, a container, a static) the collector cannot see it and the object may move or die: store a GcHandle
// instead (gc_handle.h).

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/mono_fwd.h"
#include "runtime/value_types.h"

namespace Runtime {

class ObjectRef {
 public:
  constexpr ObjectRef() = default;
  constexpr ObjectRef(std::nullptr_t) {}
  explicit constexpr ObjectRef(MonoObject* raw) : raw_(raw) {}

  MonoObject* Raw() const { return raw_; }
  bool IsNull() const { return raw_ == nullptr; }
  explicit operator bool() const { return raw_ != nullptr; }

  // The object's class; null for a null reference.
  MonoClass* RawClass() const;
  // "Namespace.Outer+Inner" of the object's class; empty for null.
  std::string ClassName() const;
  // The identity hash: the same for the object's whole life, however often the collector moves it.
  int32_t IdentityHash() const;

  bool IsString() const;
  // The text of a managed string (UTF-8). A null reference gives ""; any other non-string throws
  // Engine::Exception (System.InvalidCastException).
  std::string Utf8() const;
  // The object's ToString(), called virtually; a managed failure throws ManagedException.
  std::string ToString() const;

  // The value inside a boxed primitive, enum (by its underlying type) or mirrored struct.
  // @warning Throws Engine::Exception (System.InvalidCastException) when the object is not a boxed T, and
  //          System.NullReferenceException for null.
  template <MirroredValue T>
  T Unbox() const {
    T value;
    std::memcpy(&value, UnboxChecked(ManagedNameOf<T>(), sizeof(T)), sizeof(T));
    return value;
  }

  friend bool operator==(ObjectRef a, ObjectRef b) { return a.raw_ == b.raw_; }

 private:
  const void* UnboxChecked(std::string_view managedName, std::size_t size) const;

  MonoObject* raw_ = nullptr;
};

}  // namespace Runtime
