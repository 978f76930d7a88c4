#pragma once
// FieldType: which kind of value one stored member value of class binding holds. The numbers are stored in
// scene files and never change; a stored number outside 0..17 is kept as it is and refused by the value pass.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Kavra::Core {

enum class FieldType : int32_t {
  Number = 0,                // `value`: a number of the member's numeric type
  String = 1,                // `value`
  Bool = 2,                  // `value`
  SceneObject = 3,           // `sceneObject`: a scene object, or a component standing for its scene object
  EngineComponent = 4,       // `sceneObject`: a component, a hosted managed component or another engine object
  HotUpdateResource = 5,     // `path`, else `value`: an asset of the default content package
  NotSupported = 6,          // skipped
  PrimitiveTypeList = 7,     // `primitiveTypeList`: array or List<T> of numbers, texts or bools
  EngineObjectTypeList = 8,  // `engineObjectTypeList`: array or List<T> of engine objects or hosted components
  Color = 9,
  Vector2 = 10,
  Vector3 = 11,
  Vector4 = 12,
  Quaternion = 13,
  Matrix4x4 = 14,
  Rect = 15,
  LayerMask = 16,
  Enum = 17,  // `enumActualVal` (or `enumVal` by name)
};

inline constexpr int32_t kFieldTypeCount = 18;

constexpr bool IsKnown(FieldType type) {
  return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) < kFieldTypeCount;
}
// "Number" … "Enum"; empty for a number outside the table.
std::string_view FieldTypeName(FieldType type);
// By name (as FieldTypeName spells it); none when no kind has that name.
std::optional<FieldType> FieldTypeFromName(std::string_view name);

}  // namespace Kavra::Core
