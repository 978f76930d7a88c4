#pragma once
// One argument of a reflective call (Method::Invoke, Field::Set, Property::Set, ManagedDelegate).
//
// An Arg is checked against the parameter's managed type when the call is made: integers must fit, a string
// goes to string or object parameters, an object must be an instance of the parameter's class, a mirrored
// struct must be the parameter's struct. A primitive or struct given for an `object` parameter is boxed.
// Anything else fails with Engine::Exception (System.ArgumentException) before managed code runs.
//
// @warning An Arg refers to the text, struct or object it was made from without copying it: build Args in the
//          call expression that uses them.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/object_ref.h"
#include "runtime/value_types.h"

namespace Runtime {

class GcHandle;

template <typename T>
concept SignedInteger = std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, bool>;
template <typename T>
concept UnsignedInteger = std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>;

class Arg {
 public:
  enum class Kind : uint8_t { Null, Bool, Int, UInt, Float, Double, String, Object, Struct };

  constexpr Arg(std::nullptr_t) {}
  constexpr Arg(bool v) : kind_(Kind::Bool), i_(v) {}
  template <SignedInteger T>
  constexpr Arg(T v) : kind_(Kind::Int), i_(v) {}
  template <UnsignedInteger T>
  constexpr Arg(T v) : kind_(Kind::UInt), u_(v) {}
  constexpr Arg(float v) : kind_(Kind::Float), f_(v) {}
  constexpr Arg(double v) : kind_(Kind::Double), d_(v) {}
  Arg(const char* text) : kind_(text ? Kind::String : Kind::Null), text_(text ? text : "") {}
  Arg(std::string_view text) : kind_(Kind::String), text_(text) {}
  Arg(const std::string& text) : kind_(Kind::String), text_(text) {}
  Arg(ObjectRef object) : kind_(object ? Kind::Object : Kind::Null), object_(object) {}
  Arg(const GcHandle& handle);
  template <MirrorStruct T>
  Arg(const T& value) : kind_(Kind::Struct), struct_{&value, sizeof(T)}, text_(ManagedMirror<T>::Name) {}

  Kind GetKind() const { return kind_; }
  int64_t Int() const { return i_; }
  uint64_t UInt() const { return u_; }
  float Float() const { return f_; }
  double Double() const { return d_; }
  std::string_view Text() const { return text_; }  // the string, or the struct's managed name
  ObjectRef Object() const { return object_; }
  const void* StructData() const { return struct_.data; }
  std::size_t StructSize() const { return struct_.size; }
  // "int 5", "string \"a\"", "Engine.Vector3" …, for error messages.
  std::string Describe() const;

 private:
  struct StructRef {
    const void* data;
    std::size_t size;
  };
  Kind kind_ = Kind::Null;
  union {
    int64_t i_ = 0;
    uint64_t u_;
    float f_;
    double d_;
    StructRef struct_;
  };
  std::string_view text_;
  ObjectRef object_;
};

}  // namespace Runtime
