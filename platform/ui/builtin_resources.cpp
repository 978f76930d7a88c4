/*
 * Maps names to builders and remembers what each one built: Load runs the builder only when no
 * live template exists, and Instantiate clones the result.
 */
#include "ui/builtin_resources.h"

#include <map>

#include "engine/log.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"

namespace Engine::UI {
namespace {

struct Entry {
  BuiltinResources::Builder build;
  ObjectRef<SceneObject> built;
};

std::map<std::string, Entry, std::less<>>& Templates() {
  // A local static is initialized on first use, so registering from another static initializer
  // works too. The transparent std::less<> allows lookups by string_view without building a
  // string.
  static std::map<std::string, Entry, std::less<>> templates = {{"MessageBox", {&BuildMessageBoxTemplate, {}}}};
  return templates;
}

}  // namespace

void BuiltinResources::Register(std::string name, Builder build) {
  auto& templates = Templates();
  if (auto it = templates.find(name); it != templates.end()) Object::DestroyNow(it->second.built.Get());
  // The new entry starts with an empty reference, so the next Load runs the new builder.
  templates.insert_or_assign(std::move(name), Entry{std::move(build), {}});
}

SceneObject* BuiltinResources::Load(std::string_view name) {
  auto& templates = Templates();
  auto it = templates.find(name);
  if (it == templates.end() || !it->second.build) {
    Debug::LogError("There is no built-in resource named '" + std::string(name) + "'.");
    return nullptr;
  }
  // The reference is asked each time because the template may have been destroyed since it was
  // built.
  if (SceneObject* built = it->second.built.Get()) return built;
  SceneObject& built = it->second.build();
  it->second.built = &built;
  return &built;
}

SceneObject* BuiltinResources::Instantiate(std::string_view name, Transform* parent) {
  SceneObject* original = Load(name);
  return original != nullptr ? &SceneObject::Clone(*original, parent) : nullptr;
}

std::vector<std::string> BuiltinResources::Names() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : Templates()) names.push_back(name);
  return names;
}

}  // namespace Engine::UI
