#pragma once
// ClassField: one stored member value of a class-binding entry (ClassData), and ObjectReference, how a scene
// file names an engine object.
//
// Which slot is read depends on `fieldType` (bridge/field_type.h). References to scene objects and
// components are held by id, so a destroyed target reads as none. A scene file names them by path in the
// binding's scene ("Root/Child", optionally a registered component type on that object) or by file id; a
// path is resolved when the entry's values are written, once the whole scene exists.
//
// @warning Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/field_type.h"
#include "engine/color.h"
#include "engine/layer_mask.h"
#include "engine/matrix4x4.h"
#include "engine/object_ref.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"

namespace Engine {
class CloneMap;
class Component;
class SceneObject;
}  // namespace Engine

namespace Kavra::Core {

// An engine object named by the scene file, not resolved yet.
struct ObjectReference {
  std::string path;       // "Root/Child" from a root of the binding's scene (inactive objects included)
  std::string component;  // a registered component type on that object; empty: the object itself
  bool IsEmpty() const { return path.empty(); }
  // The object or component; null when nothing of that path (or no such component) exists.
  Engine::Object* Resolve(const Engine::SceneObject& from) const;
  // The object's first component registered under `typeName` (any of the names its type is registered by).
  static Engine::Component* ComponentNamed(const Engine::SceneObject& object, std::string_view typeName);
};

struct ClassField {
  std::string fieldName;     // member (field or property) of the managed class
  std::string FieldTypeDef;  // full name of the class the entry belongs to (ClassData::SetFieldEleType)
  FieldType fieldType = FieldType::Number;
  std::string value;                // text of a number, text, bool, or an asset path
  std::optional<std::string> path;  // asset path; none: `value` is the path
  Engine::ObjectRef<Engine::Object> sceneObject;
  std::vector<std::string> primitiveTypeList;
  std::vector<Engine::ObjectRef<Engine::Object>> engineObjectTypeList;
  Engine::Color color;
  Engine::Vector2 v2;
  Engine::Vector3 v3;
  Engine::Vector4 v4;
  Engine::Quaternion q;
  Engine::Matrix4x4 m4;
  Engine::Rect r;
  Engine::LayerMask lm;
  std::string enumVal;        // name of the chosen enum member
  int64_t enumActualVal = 0;  // its number; what the value pass uses
  // Stored forms waiting for their scene: `sceneObject` and, item by item, `engineObjectTypeList` (an
  // empty reference keeps the list's item as it is).
  ObjectReference sceneObjectPath;
  std::vector<ObjectReference> engineObjectPaths;
  // The scene file gave `enumVal` without a number: the value pass takes the number by name.
  bool enumByName = false;

  // Inspector helpers over the member `fieldName` of the class `FieldTypeDef`. Only for kind Enum:
  // enumActualVal = the number of enumVal (unchanged for other kinds; Engine::Exception System.ArgumentException
  // for an unknown name).
  void SetEnumVal();
  // The member enum's names; none unless the kind is Enum (and the member an enum).
  std::optional<std::vector<std::string>> EnumVal() const;

  // Resolves the stored paths against the scene of `from`; the first path that names nothing is returned
  // (nothing is changed for it), none when all resolved.
  std::optional<std::string> ResolveReferences(const Engine::SceneObject& from);
  // Points references into a cloned hierarchy at their copies.
  void RemapReferences(const Engine::CloneMap& map);
};

}  // namespace Kavra::Core
