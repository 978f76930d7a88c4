/*
 * Maps names to component types and back. Registration updates both directions together, and
 * NameOf falls back to a demangled class name, cached per type.
 */
#include "engine/component_registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/component.h"
#include "engine/engine_state.h"

namespace Engine {

ComponentRegistry& ComponentRegistry::Get() { return EngineState::Get().registry; }

void ComponentRegistry::Register(std::string name, std::type_index type, Factory make, Reader read) {
  if (auto old = byName_.find(name); old != byName_.end()) {
    // Drops the old type's reverse entry only if it still carries this name. If X was registered
    // as "A" and then "B", giving "A" to Y leaves X named "B".
    auto named = byType_.find(old->second.type);
    if (named != byType_.end() && named->second == name) byType_.erase(named);
  }
  byType_[type] = name;
  byName_.insert_or_assign(name, Entry{name, type, std::move(make), std::move(read)});
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it != byName_.end() ? &it->second : nullptr;
}

std::string_view ComponentRegistry::NameOf(const Component& component) const {
  const std::type_index type(typeid(component));
  if (auto it = byType_.find(type); it != byType_.end()) return it->second;
  auto cached = cppNames_.find(type);
  if (cached == cppNames_.end()) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    // __cxa_demangle allocates with malloc, so its buffer is freed here, after the copy.
    std::free(demangled);
    if (name.rfind("Engine::", 0) == 0) name.erase(0, 8);
    cached = cppNames_.emplace(type, std::move(name)).first;
  }
  return cached->second;
}

}  // namespace Engine
