#pragma once
// Materials and shaders as data: nothing is drawn, but graphics and effects set and read what a shader would
// be given.
//
//   Shader     a shader name found by its built-in resource path (Shader::Load); paths are registered by
//              whoever provides the shader (Shader::Register), "UI/Default" is always there
//   Material   a named set of float, vector and colour properties for one shader. Graphics refer to their
//              material by name (Graphic::Material()); Material::Find gives the material behind a name. The
//              default interface material always exists. A material made with Create gets a name of its own
//              ("<shader> (Instance N)") and a hash code that no other material had.
//
// Reset (ResetUiState) forgets every material and shader but the defaults.
//
// @warning Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/color.h"
#include "engine/vector4.h"

namespace Engine::UI {

class Shader {
 public:
  static constexpr const char* kDefault = "UI/Default";

  const std::string& Name() const { return name_; }
  // The shader at `resourcePath`, or null when none is registered there.
  static const Shader* Load(std::string_view resourcePath);
  // Makes `name` loadable at `resourcePath` (again: the name is replaced).
  static void Register(std::string resourcePath, std::string name);

  explicit Shader(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

class Material {
 public:
  // A new material for `shader`, kept until Destroy or a reset.
  static Material& Create(const Shader& shader);
  // The material of that name; null when there is none.
  static Material* Find(std::string_view name);
  // Forgets a created material (the default one stays).
  static void Destroy(std::string_view name);
  static void Reset();

  const std::string& Name() const { return name_; }
  const std::string& ShaderName() const { return shader_; }
  int32_t HashCode() const { return hash_; }

  void SetFloat(std::string_view property, float value);
  void SetVector(std::string_view property, Vector4 value);
  void SetColor(std::string_view property, Color value);
  bool HasProperty(std::string_view property) const;
  // 0 (zero vector, clear colour) for a property never set.
  float GetFloat(std::string_view property) const;
  Vector4 GetVector(std::string_view property) const;
  Color GetColor(std::string_view property) const;

  Material(std::string name, std::string shader, int32_t hash)
      : name_(std::move(name)), shader_(std::move(shader)), hash_(hash) {}

 private:
  std::string name_;
  std::string shader_;
  int32_t hash_;
  std::map<std::string, Vector4, std::less<>> values_;  // floats in x, colours as (r, g, b, a)
};

}  // namespace Engine::UI
