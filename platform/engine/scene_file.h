#pragma once
// Scene files (JSON) and how their objects are built.
//
//   { "name": "Start",                       optional; default: the file name
//     "objects": [ <object>, … ] }           the roots, in order
//   <object> = { "name": "Boot",             required
//                "id": "boot",               optional; file-local id that settings may refer to
//                "active": true, "layer": 0,
//                "position": [x, y, z], "rotation": [x, y, z, w] | "euler": [x, y, z], "scale": [x, y, z],
//                "components": [ { "type": "RegisteredName", "enabled": true, "settings": { … } }, … ],
//                "children": [ <object>, … ] }
//
// A component type is looked up in the ComponentRegistry, which makes it and reads its "settings" object.
// An unknown type or a failing settings reader logs an error and the rest of the scene loads; a file that
// is not of this shape is refused as a whole (ParseScene throws).

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/quaternion.h"
#include "engine/vector3.h"

namespace Engine {

class Component;
class SceneObject;

struct ComponentDescription {
  std::string type;
  bool enabled = true;
  nlohmann::json settings = nlohmann::json::object();
};

struct ObjectDescription {
  std::string name;
  std::string fileId;
  bool active = true;
  int layer = 0;
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
  Vector3 scale = Vector3::One();
  std::vector<ComponentDescription> components;
  std::vector<ObjectDescription> children;
};

struct SceneDescription {
  std::string name;  // empty: take the file name
  std::vector<ObjectDescription> objects;
};

// Throws Engine::Exception (System.FormatException) naming the first thing wrong.
SceneDescription ParseScene(std::string_view text);
ObjectDescription ParseObject(const nlohmann::json& object);

// Lets settings readers refer to other objects of the same file.
class SceneReadContext {
 public:
  // The object with this file-local id, or null.
  SceneObject* FindObject(std::string_view fileId) const;
  // The first component of this registered type on the object with this id, or null.
  Component* FindComponent(std::string_view fileId, std::string_view typeName) const;
  // Where the description came from (for messages).
  const std::string& Origin() const { return origin_; }

 private:
  friend class SceneBuilder;
  std::string origin_;
  std::vector<std::pair<std::string, SceneObject*>> byId_;
};

// Builds described objects outside every scene: objects, transforms, components (none of them wakes), then
// the settings of every component. The roots come back in order, detached; attach them to place them.
class SceneBuilder {
 public:
  explicit SceneBuilder(std::string origin) { context_.origin_ = std::move(origin); }
  std::vector<SceneObject*> Build(const std::vector<ObjectDescription>& roots);

 private:
  struct Pending {
    Component* component;
    const ComponentDescription* description;
  };
  SceneObject& Make(const ObjectDescription& description, std::vector<Pending>& pending);

  SceneReadContext context_;
};

// Value readers for settings: [x, y] / [x, y, z] / [x, y, z, w]; throw Engine::Exception
// (System.FormatException) on a wrong shape.
Vector2 ReadVector2(const nlohmann::json& value);
Vector3 ReadVector3(const nlohmann::json& value);
Quaternion ReadQuaternion(const nlohmann::json& value);

}  // namespace Engine
