/*
 * Keeps the table of internal calls and hands it to the runtime. Entries gather until BindAll
 * passes them on together; from then on Add binds new ones itself. One non-recursive mutex guards
 * the table, so the methods must not call each other while holding it.
 */
#include "runtime/icall.h"

#include "runtime/mono_api.h"

namespace Runtime {

void IcallRegistry::Add(std::string_view managedClass, std::initializer_list<IcallEntry> entries) {
  std::lock_guard lock(mutex_);
  std::unordered_set<std::string> batch;
  // The first pass only checks names, so a duplicate throws before anything is stored. `batch`
  // catches a name repeated within this one call, which `names_` cannot know yet.
  for (const IcallEntry& entry : entries) {
    std::string full = std::string(managedClass) + "::" + entry.method;
    if (names_.count(full) || !batch.insert(full).second)
      throw detail::Error("System.InvalidOperationException", "The internal call " + full + " is registered twice.");
  }
  for (const IcallEntry& entry : entries) {
    std::string full = std::string(managedClass) + "::" + entry.method;
    names_.insert(full);
    entries_.push_back({full, entry.function, entry.signature});
    // The stored copy's characters are passed, not those of the local `full`, which dies at the
    // end of the iteration.
    if (bound_) mono_add_internal_call(entries_.back().method.c_str(), entry.function);
  }
}

bool IcallRegistry::Contains(std::string_view fullName) const {
  std::lock_guard lock(mutex_);
  return names_.count(std::string(fullName)) != 0;
}

std::vector<std::string> IcallRegistry::Names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& e : entries_) names.push_back(e.method);
  return names;
}

std::vector<IcallEntry> IcallRegistry::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

void IcallRegistry::BindAll() {
  std::lock_guard lock(mutex_);
  if (bound_) return;
  for (const auto& e : entries_) mono_add_internal_call(e.method.c_str(), e.function);
  bound_ = true;
}

IcallRegistry& Icalls() {
  // Built on first use, so code that registers during static initialisation finds it ready.
  static IcallRegistry registry;
  return registry;
}

}  // namespace Runtime
