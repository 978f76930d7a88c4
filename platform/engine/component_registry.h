#pragma once
// Component types by name: how scene files and AddComponent(name) make a component and read its stored
// settings. Registration is explicit (a layer registers its types at start-up); reset returns the
// registry to the engine's own types.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace Engine {

class Component;
class SceneReadContext;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  // Reads a component's "settings" object of a scene file into the component; may throw (logged).
  using Reader = std::function<void(Component&, const nlohmann::json& settings, const SceneReadContext&)>;
  struct Entry {
    std::string name;
    std::type_index type;
    Factory make;
    Reader read;  // may be empty
  };

  static ComponentRegistry& Get();

  // Registers T (default-constructible) under `name`, replacing an earlier entry of that name.
  template <class T>
  void Register(std::string name, std::function<void(T&, const nlohmann::json&, const SceneReadContext&)> read = {}) {
    Reader reader;
    if (read)
      reader = [read = std::move(read)](Component& c, const nlohmann::json& s, const SceneReadContext& ctx) {
        read(static_cast<T&>(c), s, ctx);
      };
    Register(
        std::move(name), typeid(T), [] { return std::unique_ptr<Component>(new T()); }, std::move(reader));
  }
  void Register(std::string name, std::type_index type, Factory make, Reader read);

  const Entry* Find(std::string_view name) const;
  // The registered name of the component's dynamic type, else its C++ class name.
  std::string_view NameOf(const Component& component) const;

 private:
  std::map<std::string, Entry, std::less<>> byName_;
  std::unordered_map<std::type_index, std::string> byType_;
  mutable std::unordered_map<std::type_index, std::string> cppNames_;
};

}  // namespace Engine
