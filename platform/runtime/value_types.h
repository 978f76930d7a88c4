#pragma once
// Which C++ values have a managed twin, and under which managed name.
//
//   ManagedPrimitive<T>  bool, the fixed-width integers, float, double -> "System.Boolean", "System.Int32" …
//   ManagedMirror<T>     the engine's value structs -> "Engine.Vector2" …, same size and field order
//   MirroredValue<T>     T is one of the two: it may be passed by value, boxed and unboxed
//
// The layouts are proven twice: here at compile time against the fields the managed structs declare, and by a
// test that reads the managed structs' sizes and field offsets from the loaded facade.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/color.h"
#include "engine/layer_mask.h"
#include "engine/matrix4x4.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"

namespace Runtime {

template <typename T>
struct ManagedPrimitive;
#define KAVRA_RUNTIME_PRIMITIVE(T, NAME)           \
  template <>                                      \
  struct ManagedPrimitive<T> {                     \
    static constexpr std::string_view Name = NAME; \
  }
KAVRA_RUNTIME_PRIMITIVE(bool, "System.Boolean");
KAVRA_RUNTIME_PRIMITIVE(int8_t, "System.SByte");
KAVRA_RUNTIME_PRIMITIVE(uint8_t, "System.Byte");
KAVRA_RUNTIME_PRIMITIVE(int16_t, "System.Int16");
KAVRA_RUNTIME_PRIMITIVE(uint16_t, "System.UInt16");
KAVRA_RUNTIME_PRIMITIVE(char16_t, "System.Char");
KAVRA_RUNTIME_PRIMITIVE(int32_t, "System.Int32");
KAVRA_RUNTIME_PRIMITIVE(uint32_t, "System.UInt32");
KAVRA_RUNTIME_PRIMITIVE(int64_t, "System.Int64");
KAVRA_RUNTIME_PRIMITIVE(uint64_t, "System.UInt64");
KAVRA_RUNTIME_PRIMITIVE(float, "System.Single");
KAVRA_RUNTIME_PRIMITIVE(double, "System.Double");
#undef KAVRA_RUNTIME_PRIMITIVE

// A field of a mirrored struct: its managed name and its C++ offset.
struct MirrorField {
  std::string_view name;
  std::size_t offset;
};

template <typename T>
struct ManagedMirror;
template <>
struct ManagedMirror<Engine::Vector2> {
  static constexpr std::string_view Name = "Engine.Vector2";
  static constexpr MirrorField Fields[] = {{"x", offsetof(Engine::Vector2, x)}, {"y", offsetof(Engine::Vector2, y)}};
};
template <>
struct ManagedMirror<Engine::Vector3> {
  static constexpr std::string_view Name = "Engine.Vector3";
  static constexpr MirrorField Fields[] = {
      {"x", offsetof(Engine::Vector3, x)}, {"y", offsetof(Engine::Vector3, y)}, {"z", offsetof(Engine::Vector3, z)}};
};
template <>
struct ManagedMirror<Engine::Vector4> {
  static constexpr std::string_view Name = "Engine.Vector4";
  static constexpr MirrorField Fields[] = {{"x", offsetof(Engine::Vector4, x)},
                                           {"y", offsetof(Engine::Vector4, y)},
                                           {"z", offsetof(Engine::Vector4, z)},
                                           {"w", offsetof(Engine::Vector4, w)}};
};
template <>
struct ManagedMirror<Engine::Quaternion> {
  static constexpr std::string_view Name = "Engine.Quaternion";
  static constexpr MirrorField Fields[] = {{"x", offsetof(Engine::Quaternion, x)},
                                           {"y", offsetof(Engine::Quaternion, y)},
                                           {"z", offsetof(Engine::Quaternion, z)},
                                           {"w", offsetof(Engine::Quaternion, w)}};
};
template <>
struct ManagedMirror<Engine::Color> {
  static constexpr std::string_view Name = "Engine.Color";
  static constexpr MirrorField Fields[] = {{"r", offsetof(Engine::Color, r)},
                                           {"g", offsetof(Engine::Color, g)},
                                           {"b", offsetof(Engine::Color, b)},
                                           {"a", offsetof(Engine::Color, a)}};
};
template <>
struct ManagedMirror<Engine::Rect> {
  static constexpr std::string_view Name = "Engine.Rect";
  static constexpr MirrorField Fields[] = {{"x", offsetof(Engine::Rect, x)},
                                           {"y", offsetof(Engine::Rect, y)},
                                           {"width", offsetof(Engine::Rect, width)},
                                           {"height", offsetof(Engine::Rect, height)}};
};
template <>
struct ManagedMirror<Engine::LayerMask> {
  static constexpr std::string_view Name = "Engine.LayerMask";
  static constexpr MirrorField Fields[] = {{"value", offsetof(Engine::LayerMask, value)}};
};
template <>
struct ManagedMirror<Engine::Matrix4x4> {
  using M = Engine::Matrix4x4;
  static constexpr std::string_view Name = "Engine.Matrix4x4";
  static constexpr MirrorField Fields[] = {
      {"m00", offsetof(M, m00)}, {"m10", offsetof(M, m10)}, {"m20", offsetof(M, m20)}, {"m30", offsetof(M, m30)},
      {"m01", offsetof(M, m01)}, {"m11", offsetof(M, m11)}, {"m21", offsetof(M, m21)}, {"m31", offsetof(M, m31)},
      {"m02", offsetof(M, m02)}, {"m12", offsetof(M, m12)}, {"m22", offsetof(M, m22)}, {"m32", offsetof(M, m32)},
      {"m03", offsetof(M, m03)}, {"m13", offsetof(M, m13)}, {"m23", offsetof(M, m23)}, {"m33", offsetof(M, m33)}};
};

template <typename T>
concept PrimitiveValue = requires {
  ManagedPrimitive<T>::Name;
};
template <typename T>
concept MirrorStruct = requires {
  ManagedMirror<T>::Name;
};
template <typename T>
concept MirroredValue = PrimitiveValue<T> || MirrorStruct<T>;

template <MirroredValue T>
constexpr std::string_view ManagedNameOf() {
  if constexpr (PrimitiveValue<T>)
    return ManagedPrimitive<T>::Name;
  else
    return ManagedMirror<T>::Name;
}

namespace detail {
// The managed structs are sequential and packed like C: every float field follows the previous one, four
// bytes apart, with no padding. This is what lets them cross an internal call by value.
template <typename T>
constexpr bool DenseFloats() {
  constexpr auto& fields = ManagedMirror<T>::Fields;
  constexpr std::size_t count = std::size(fields);
  if (sizeof(T) != count * 4) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (fields[i].offset != i * 4) return false;
  return std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;
}
}  // namespace detail

static_assert(detail::DenseFloats<Engine::Vector2>());
static_assert(detail::DenseFloats<Engine::Vector3>());
static_assert(detail::DenseFloats<Engine::Vector4>());
static_assert(detail::DenseFloats<Engine::Quaternion>());
static_assert(detail::DenseFloats<Engine::Color>());
static_assert(detail::DenseFloats<Engine::Rect>());
static_assert(detail::DenseFloats<Engine::Matrix4x4>());
static_assert(detail::DenseFloats<Engine::LayerMask>());  // one int32, same size and place

}  // namespace Runtime
