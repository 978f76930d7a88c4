#pragma once
// The stored form of ClassBind in scene files (the component's "settings") and its registration.
//
//   { "scriptsToBind": [ <entry> | null, … ] }
//   <entry> = { "classNamespace": "HotUpdateScripts", "className": "Mover", "activeAfter": true,
//               "fields": [ <field>, … ] }                         (each member optional; defaults of ClassData)
//   <field> = { "fieldName": "speed",
//               "fieldType": 0 | "Number",                         the number of FieldType, or its name
//               "value": "2.5",                                    a text (numbers and bools are taken as text)
//               "path": "Assets/…",                                asset path (else "value")
//               "sceneObject": <reference>,
//               "primitiveTypeList": ["1", "2"],
//               "engineObjectTypeList": [<reference>, …],
//               "color": [r, g, b, a], "v2": [x, y], "v3": [x, y, z], "v4": [x, y, z, w],
//               "q": [x, y, z, w], "m4": [16 numbers, row by row], "r": [x, y, width, height], "lm": 5,
//               "enumVal": "Second", "enumActualVal": 1 }          the number wins; a name alone is looked up
//                                                                  when the value is written
//   <reference> = "Root/Child"                                     path from a root of the binding's scene
//               | { "path": "Root/Child", "component": "Text" }    a registered component on that object
//               | { "id": "fileId", "component": … }               an object of the same file by file id
//               | null
//
// A fieldType name that no kind has is kept as an unknown kind (the value pass logs and skips it). A value
// of the wrong shape fails the component's settings as a whole (the scene loader logs it).

#include <nlohmann/json.hpp>

namespace Engine {
class SceneReadContext;
}

namespace Engine {
class Object;
template <class T>
class ObjectRef;
}  // namespace Engine

namespace Kavra::Core {

class ClassBind;
struct ObjectReference;

// One <reference> as above: a file id is resolved at once into `object`, a path is kept in `path` for later.
void ReadObjectReference(const nlohmann::json& value, const Engine::SceneReadContext& context,
                         Engine::ObjectRef<Engine::Object>& object, ObjectReference& path);

void ReadClassBindSettings(ClassBind& bind, const nlohmann::json& settings, const Engine::SceneReadContext& context);
// "Kavra.Core.ClassBind" (the scene files' name) and "ClassBind" (the name managed lookups use) in the
// engine's component registry; also gives the tools their face of engine objects and connects the managed
// face's internal calls. Call with the boot components (again after every reset of the engine's state).
void RegisterClassBindComponents();

}  // namespace Kavra::Core
