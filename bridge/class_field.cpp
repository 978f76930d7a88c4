/*
 * Turns the stored text of a member value into what the value pass can use: scene paths become
 * held references, and a chosen enum name becomes its number. ResolveReferences hands each waiting
 * path to ObjectReference::Resolve, which walks from a root down by name, and clears the path once
 * its target is held, so a repeated call handles just what is left. The enum helpers look the
 * member up through FieldTypeDef, which must be set before they are called.
 */
#include "bridge/class_field.h"

#include <typeindex>
#include <typeinfo>

#include "bridge/class_bind_members.h"
#include "core/tools.h"
#include "engine/clone_map.h"
#include "engine/component_registry.h"
#include "engine/scene_object.h"
#include "runtime/class.h"

namespace Kavra::Core {

namespace {

// Looks at direct children only; among children of the same name the first in child order wins.
Engine::SceneObject* ChildNamed(const Engine::SceneObject& parent, std::string_view name) {
  const Engine::Transform& transform = parent.GetTransform();
  for (size_t i = 0; i < transform.ChildCount(); ++i)
    if (Engine::SceneObject& child = transform.GetChild(i).Owner(); child.Name() == name) return &child;
  return nullptr;
}

// The first root named `name` of the scene `from` lives in; of its own hierarchy when it is in none.
Engine::SceneObject* RootNamed(const Engine::SceneObject& from, std::string_view name) {
  if (Engine::Scene scene = from.GetScene(); scene.IsValid()) return scene.FindRoot(name);
  Engine::Transform* root = &from.GetTransform();
  while (root->Parent() != nullptr) root = root->Parent();
  Engine::SceneObject& object = root->Owner();
  return object.Name() == name ? &object : nullptr;
}

// The member enum of the field's class; null when the class, the member or the enum is missing.
const Runtime::Class* MemberEnum(const ClassField& field) {
  const Runtime::Class* owner = Tools::GetHotType(field.FieldTypeDef);
  const Runtime::Class* type = owner ? ClassBindMembers::MemberType(*owner, field.fieldName) : nullptr;
  return type != nullptr && type->IsEnum() ? type : nullptr;
}

}  // namespace

Engine::Object* ObjectReference::Resolve(const Engine::SceneObject& from) const {
  if (path.empty()) return nullptr;
  std::string_view rest = path;
  Engine::SceneObject* at = nullptr;
  // "Root/Child" takes two turns: "Root" with "Child" left over, then "Child" with nothing left. A
  // null `at` marks the first turn, because a step that finds nothing returns at once.
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    at = at == nullptr ? RootNamed(from, name) : ChildNamed(*at, name);
    if (at == nullptr) return nullptr;
  }
  if (component.empty()) return at;
  return ComponentNamed(*at, component);
}

Engine::Component* ObjectReference::ComponentNamed(const Engine::SceneObject& object, std::string_view typeName) {
  if (Engine::Component* found = object.GetComponent(typeName)) return found;
  const Engine::ComponentRegistry::Entry* entry = Engine::ComponentRegistry::Get().Find(typeName);
  if (entry == nullptr) return nullptr;
  // The engine did not know the component by this name, so compare with the type registered under
  // it. The match is on the exact run-time type: a component of a derived type is passed over.
  for (size_t i = 0; i < object.ComponentCount(); ++i)
    if (Engine::Component& c = object.ComponentAt(i);
        !c.IsBeingDestroyed() && std::type_index(typeid(c)) == entry->type)
      return &c;
  return nullptr;
}

void ClassField::SetEnumVal() {
  if (fieldType != FieldType::Enum) return;
  enumActualVal = Tools::GetEnumValueAsNumber(MemberEnum(*this), enumVal);
}

std::optional<std::vector<std::string>> ClassField::EnumVal() const {
  if (fieldType != FieldType::Enum) return std::nullopt;
  return Tools::GetEnumAllNames(MemberEnum(*this));
}

std::optional<std::string> ClassField::ResolveReferences(const Engine::SceneObject& from) {
  if (!sceneObjectPath.IsEmpty()) {
    Engine::Object* found = sceneObjectPath.Resolve(from);
    if (found == nullptr) return sceneObjectPath.path;
    sceneObject = found;
    sceneObjectPath = {};
  }
  for (size_t i = 0; i < engineObjectPaths.size(); ++i) {
    if (engineObjectPaths[i].IsEmpty()) continue;
    Engine::Object* found = engineObjectPaths[i].Resolve(from);
    // Items before `i` are already stored and their paths cleared. If the second of three fails,
    // the first stays resolved and the next call starts again at the second.
    if (found == nullptr) return engineObjectPaths[i].path;
    if (i >= engineObjectTypeList.size()) engineObjectTypeList.resize(i + 1);
    engineObjectTypeList[i] = found;
    engineObjectPaths[i] = {};
  }
  return std::nullopt;
}

void ClassField::RemapReferences(const Engine::CloneMap& map) {
  sceneObject = map.Map(sceneObject);
  for (auto& item : engineObjectTypeList) item = map.Map(item);
}

}  // namespace Kavra::Core
