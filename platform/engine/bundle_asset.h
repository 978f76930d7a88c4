#pragma once
// The objects that loads from content bundles give: text files, shader records and (for object templates)
// detached scene objects, and how a caller names the type it wants.
//
// Text files and shader records are engine objects with ids; the bundle store owns them from their load
// until they are destroyed (Object::Destroy / DestroyNow, or unloading their bundle with its objects), so
// they outlive an unload of their bundle without its objects. Templates are scene objects outside every
// scene: clone one (SceneObject::Clone) to place a copy, which wakes, in the active scene.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace Engine {

class SceneObject;

// The base of the assets that are not scene objects.
class Asset : public Object {
 public:
  std::string_view Name() const override { return name_; }
  std::string ToString() const override;
  // The kind's name, as in "name (TypeName)".
  virtual std::string_view TypeName() const = 0;

 protected:
  explicit Asset(std::string name) : name_(std::move(name)) {}

 private:
  void DestroyNowImpl() override;

  std::string name_;
};

// A text or byte file. Bytes() are the stored bytes; Text() is the same bytes taken as UTF-8 text.
class TextFile final : public Asset {
 public:
  TextFile(std::string name, std::vector<uint8_t> bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
  std::string_view TypeName() const override { return "TextFile"; }
  std::span<const uint8_t> Bytes() const { return bytes_; }
  std::string_view Text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

 private:
  std::vector<uint8_t> bytes_;
};

// A shader, known by name only; Source() is whatever the bundle stored with it.
class ShaderRecord final : public Asset {
 public:
  ShaderRecord(std::string name, std::string source) : Asset(std::move(name)), source_(std::move(source)) {}
  std::string_view TypeName() const override { return "ShaderRecord"; }
  const std::string& Source() const { return source_; }

 private:
  std::string source_;
};

// The type a load asks for.
enum class AssetType {
  Any,       // whatever the entry holds
  TextFile,  // text and byte entries
  Template,  // template entries (a SceneObject)
  Shader,    // shader entries
};

// What a typed load does with an entry of another type.
enum class OnWrongType {
  GiveNone,  // the result is null
  Throw,     // Engine::Exception of type System.InvalidCastException
};

template <class T>
struct AssetTypeOf;
template <>
struct AssetTypeOf<Object> {
  static constexpr AssetType value = AssetType::Any;
};
template <>
struct AssetTypeOf<TextFile> {
  static constexpr AssetType value = AssetType::TextFile;
};
template <>
struct AssetTypeOf<SceneObject> {
  static constexpr AssetType value = AssetType::Template;
};
template <>
struct AssetTypeOf<ShaderRecord> {
  static constexpr AssetType value = AssetType::Shader;
};

std::string_view AssetTypeName(AssetType type);

}  // namespace Engine
