/*
 * Keeps one library of shaders and materials for the whole process, looked up by string.
 * Shader::Load goes from resource path to shader name to a Shader object made on first use.
 * Material::Create stores a new material under a numbered name, by which Find and Destroy reach
 * it. Each setter stores its value as a four-component vector, so the getters can read one
 * another's properties.
 */
#include "ui/material.h"

#include <memory>

#include "ui/graphic.h"

namespace Engine::UI {

namespace {

struct Library {
  std::map<std::string, std::string, std::less<>> shaderPaths;  // resource path -> shader name
  std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders;
  std::map<std::string, std::unique_ptr<Material>, std::less<>> materials;
  // Reset leaves both counters running, so a material made after a reset does not repeat an
  // earlier hash or instance number.
  int32_t nextHash = 1;
  int instances = 0;

  Library() { Reset(); }
  void Reset() {
    shaderPaths.clear();
    shaders.clear();
    materials.clear();
    shaderPaths.emplace(Shader::kDefault, Shader::kDefault);
    materials.emplace(Graphic::kDefaultMaterial,
                      std::make_unique<Material>(Graphic::kDefaultMaterial, Shader::kDefault, nextHash++));
  }
};

Library& Lib() {
  static Library library;
  return library;
}

}  // namespace

const Shader* Shader::Load(std::string_view resourcePath) {
  Library& lib = Lib();
  auto path = lib.shaderPaths.find(resourcePath);
  if (path == lib.shaderPaths.end()) return nullptr;
  // The first load adds an empty slot that the next line fills; later loads return the same object
  // until a reset. Two paths registered with the same name share one Shader.
  auto& shader = lib.shaders[path->second];
  if (!shader) shader = std::make_unique<Shader>(path->second);
  return shader.get();
}

void Shader::Register(std::string resourcePath, std::string name) {
  Lib().shaderPaths[std::move(resourcePath)] = std::move(name);
}

Material& Material::Create(const Shader& shader) {
  Library& lib = Lib();
  std::string name = shader.Name() + " (Instance " + std::to_string(++lib.instances) + ")";
  auto made = std::make_unique<Material>(name, shader.Name(), lib.nextHash++);
  Material& material = *made;
  lib.materials.emplace(std::move(name), std::move(made));
  return material;
}

Material* Material::Find(std::string_view name) {
  Library& lib = Lib();
  auto it = lib.materials.find(name);
  return it != lib.materials.end() ? it->second.get() : nullptr;
}

void Material::Destroy(std::string_view name) {
  if (name == Graphic::kDefaultMaterial) return;
  Library& lib = Lib();
  // Erasing deletes the material, so pointers and references to it must not be used afterwards. An
  // unknown name does nothing.
  if (auto it = lib.materials.find(name); it != lib.materials.end()) lib.materials.erase(it);
}

void Material::Reset() { Lib().Reset(); }

// SetFloat with 0.5 stores (0.5, 0, 0, 0), so GetColor on that property gives red 0.5 and alpha 0.
void Material::SetFloat(std::string_view property, float value) { values_[std::string(property)] = {value, 0, 0, 0}; }
void Material::SetVector(std::string_view property, Vector4 value) { values_[std::string(property)] = value; }
void Material::SetColor(std::string_view property, Color value) { values_[std::string(property)] = Vector4(value); }
bool Material::HasProperty(std::string_view property) const { return values_.find(property) != values_.end(); }

Vector4 Material::GetVector(std::string_view property) const {
  auto it = values_.find(property);
  return it != values_.end() ? it->second : Vector4();
}
float Material::GetFloat(std::string_view property) const { return GetVector(property).x; }
Color Material::GetColor(std::string_view property) const {
  const Vector4 v = GetVector(property);
  return {v.x, v.y, v.z, v.w};
}

}  // namespace Engine::UI
