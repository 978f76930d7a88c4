/*
 * Parses the JSON settings of a ClassBind into its list of entries and registers the component
 * together with that parser. ReadClassBindSettings walks the entries, ReadEntry the fields of one
 * entry and ReadField the values of one field, with references going through ReadObjectReference.
 * The helpers stop at the first wrong shape through Fail. The list is built aside and moved into
 * the component last, so a failure leaves scriptsToBind as it was.
 */
#include "bridge/class_bind_settings.h"

#include <array>
#include <string>

#include "bridge/class_bind.h"
#include "bridge/class_bind_engine_objects.h"
#include "bridge/settings_json.h"
#include "engine/component_registry.h"
#include "engine/exception.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"

namespace Kavra::Core {

namespace {

using Json = nlohmann::json;

using SettingsJson::Fail;
using SettingsJson::Member;
using SettingsJson::Numbers;
using SettingsJson::Text;

FieldType KindOf(const Json& value) {
  if (value.is_number_integer()) return static_cast<FieldType>(value.get<int32_t>());
  if (value.is_string()) return FieldTypeFromName(value.get<std::string>()).value_or(static_cast<FieldType>(-1));
  Fail("\"fieldType\" must be a number or a kind's name");
}

}  // namespace

// A reference of the file: by file id at once, by path once the scene exists.
void ReadObjectReference(const Json& value, const Engine::SceneReadContext& context,
                         Engine::ObjectRef<Engine::Object>& object, ObjectReference& path) {
  // Null writes to neither output, so the reference stays as the caller created it.
  if (value.is_null()) return;
  if (value.is_string()) {
    path.path = value.get<std::string>();
    return;
  }
  if (!value.is_object()) Fail("a reference must be a path or an object with \"path\" or \"id\"");
  std::string component;
  if (const Json* c = Member(value, "component")) component = Text(*c, "component");
  // When both "id" and "path" are given, the id wins and the path is not read.
  if (const Json* id = Member(value, "id")) {
    Engine::SceneObject* found = context.FindObject(Text(*id, "id"));
    if (found == nullptr) Fail("no object of this file has the id " + id->dump());
    // Without a component name the reference is the scene object itself.
    if (component.empty()) {
      object = found;
    } else {
      Engine::Component* c = ObjectReference::ComponentNamed(*found, component);
      if (c == nullptr) Fail("the object of id " + id->dump() + " has no " + component);
      object = c;
    }
    return;
  }
  // The path and component name are only stored here; ClassBindValues::Write has them resolved
  // through ResolveReferences before it converts the value.
  const Json* p = Member(value, "path");
  if (p == nullptr) Fail("a reference must be a path or an object with \"path\" or \"id\"");
  path.path = Text(*p, "path");
  path.component = std::move(component);
}

namespace {

// Reads each key that is present, whatever "fieldType" says: a Number field that also has a
// "color" keeps both, and the value pass later picks by kind. Absent keys leave the defaults of
// ClassField.
ClassField ReadField(const Json& json, const Engine::SceneReadContext& context) {
  if (!json.is_object()) Fail("a field must be an object");
  ClassField f;
  if (const Json* v = Member(json, "fieldName")) f.fieldName = Text(*v, "fieldName");
  if (const Json* v = Member(json, "FieldTypeDef")) f.FieldTypeDef = Text(*v, "FieldTypeDef");
  if (const Json* v = Member(json, "fieldType")) f.fieldType = KindOf(*v);
  if (const Json* v = Member(json, "value")) f.value = Text(*v, "value");
  if (const Json* v = Member(json, "path")) f.path = Text(*v, "path");
  if (const Json* v = Member(json, "sceneObject")) ReadObjectReference(*v, context, f.sceneObject, f.sceneObjectPath);
  if (const Json* v = Member(json, "primitiveTypeList")) {
    if (!v->is_array()) Fail("\"primitiveTypeList\" must be an array");
    for (const Json& item : *v) f.primitiveTypeList.push_back(Text(item, "primitiveTypeList"));
  }
  if (const Json* v = Member(json, "engineObjectTypeList")) {
    if (!v->is_array()) Fail("\"engineObjectTypeList\" must be an array");
    // Both lists get the same length, so index i means the same item in each. For ["Root/A", null,
    // {"id": "7"}] slot 0 holds a path, slot 1 nothing and slot 2 an object.
    f.engineObjectTypeList.resize(v->size());
    f.engineObjectPaths.resize(v->size());
    for (size_t i = 0; i < v->size(); ++i)
      ReadObjectReference((*v)[i], context, f.engineObjectTypeList[i], f.engineObjectPaths[i]);
  }
  if (const Json* v = Member(json, "color")) f.color = SettingsJson::ReadColor(*v, "color");
  if (const Json* v = Member(json, "v2")) f.v2 = Engine::ReadVector2(*v);
  if (const Json* v = Member(json, "v3")) f.v3 = Engine::ReadVector3(*v);
  if (const Json* v = Member(json, "v4")) {
    auto c = Numbers<4>(*v, "v4");
    f.v4 = {c[0], c[1], c[2], c[3]};
  }
  if (const Json* v = Member(json, "q")) {
    auto c = Numbers<4>(*v, "q");
    f.q = {c[0], c[1], c[2], c[3]};
  }
  if (const Json* v = Member(json, "m4")) f.m4 = SettingsJson::ReadMatrix(*v, "m4");
  if (const Json* v = Member(json, "r")) {
    auto c = Numbers<4>(*v, "r");
    f.r = {c[0], c[1], c[2], c[3]};
  }
  if (const Json* v = Member(json, "lm")) {
    if (!v->is_number_integer()) Fail("\"lm\" must be an integer");
    f.lm.value = v->get<int32_t>();
  }
  if (const Json* v = Member(json, "enumVal")) f.enumVal = Text(*v, "enumVal");
  // A given number leaves enumByName at its default and the name is not looked up. With "enumVal":
  // "Second" alone, enumByName becomes true and the value pass looks the name up. With neither key
  // it is false and the default number is used.
  if (const Json* v = Member(json, "enumActualVal")) {
    if (!v->is_number_integer()) Fail("\"enumActualVal\" must be an integer");
    f.enumActualVal = v->get<int64_t>();
  } else {
    f.enumByName = !f.enumVal.empty();
  }
  return f;
}

ClassData ReadEntry(const Json& json, const Engine::SceneReadContext& context) {
  if (!json.is_object()) Fail("an entry of \"scriptsToBind\" must be an object or null");
  ClassData data;
  // Uses find because an explicit null has its own meaning here: it sets an empty namespace, while
  // an absent key keeps the default of ClassData.
  if (auto it = json.find("classNamespace"); it != json.end())
    data.classNamespace = it->is_null() ? "" : Text(*it, "classNamespace");
  if (const Json* v = Member(json, "className")) data.className = Text(*v, "className");
  if (const Json* v = Member(json, "activeAfter")) {
    if (!v->is_boolean()) Fail("\"activeAfter\" must be true or false");
    data.activeAfter = v->get<bool>();
  }
  if (const Json* v = Member(json, "fields")) {
    if (!v->is_array()) Fail("\"fields\" must be an array");
    for (const Json& field : *v) data.fields.push_back(ReadField(field, context));
  }
  return data;
}

}  // namespace

// Settings without "scriptsToBind" leave the component's entries untouched, whereas an empty array
// replaces them with none.
void ReadClassBindSettings(ClassBind& bind, const Json& settings, const Engine::SceneReadContext& context) {
  const Json* list = Member(settings, "scriptsToBind");
  if (list == nullptr) return;
  if (!list->is_array()) Fail("\"scriptsToBind\" must be an array");
  std::vector<std::optional<ClassData>> entries;
  for (const Json& entry : *list) {
    // A null entry keeps its place as an empty optional, so later positions do not shift: in [A,
    // null, B], B stays at index 2.
    if (entry.is_null())
      entries.emplace_back();
    else
      entries.emplace_back(ReadEntry(entry, context));
  }
  bind.scriptsToBind = std::move(entries);
}

// Both names lead to the same type and the same parser, so a scene file may use either.
void RegisterClassBindComponents() {
  auto& registry = Engine::ComponentRegistry::Get();
  registry.Register<ClassBind>(std::string(ClassBind::kTypeName), &ReadClassBindSettings);
  registry.Register<ClassBind>("ClassBind", &ReadClassBindSettings);  // last: the name the component reports
  ClassBindEngineObjects::Install();
}

}  // namespace Kavra::Core
