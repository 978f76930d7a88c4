/*
 * Maps FieldType values to their names and back through one table, so the two directions cannot
 * disagree.
 */
#include "bridge/field_type.h"

#include <array>

namespace Kavra::Core {

namespace {
// The position is the enum's number: index 9 holds "Color" because Color = 9. A name too many does
// not compile, but a missing one leaves an empty view at the end, which FieldTypeFromName would
// then match for an empty name.
constexpr std::array<std::string_view, kFieldTypeCount> kNames = {"Number",
                                                                  "String",
                                                                  "Bool",
                                                                  "SceneObject",
                                                                  "EngineComponent",
                                                                  "HotUpdateResource",
                                                                  "NotSupported",
                                                                  "PrimitiveTypeList",
                                                                  "EngineObjectTypeList",
                                                                  "Color",
                                                                  "Vector2",
                                                                  "Vector3",
                                                                  "Vector4",
                                                                  "Quaternion",
                                                                  "Matrix4x4",
                                                                  "Rect",
                                                                  "LayerMask",
                                                                  "Enum"};
}  // namespace

std::string_view FieldTypeName(FieldType type) {
  // The range test must come before the indexing, since a number read from a scene file may lie
  // outside the table; -1 cast to size_t would index far past its end.
  return IsKnown(type) ? kNames[static_cast<size_t>(type)] : std::string_view();
}

std::optional<FieldType> FieldTypeFromName(std::string_view name) {
  // The comparison is exact, so "color" finds nothing.
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<FieldType>(i);
  return std::nullopt;
}

}  // namespace Kavra::Core
