/*
 * Resolves full type names to the domain's Class wrappers and lists the types an image defines.
 * FindClass answers from a map guarded by the mutex and falls back to Lookup, which finds the
 * outermost type by namespace and name and then walks down the nested types one segment at a time.
 * Lookup and Types enter the owner's domain before they touch the metadata.
 */
#include "runtime/assembly.h"

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/mono_api.h"

namespace Runtime {

Assembly::Assembly(Domain& owner, MonoAssembly* raw, bool facade, std::vector<std::byte> symbols)
    : owner_(&owner), raw_(raw), image_(mono_assembly_get_image(raw)), facade_(facade), symbols_(std::move(symbols)) {
  const char* name = mono_image_get_name(image_);
  name_ = name ? name : "";
}

bool Assembly::HasSymbols() const {
  if (!mono_debug_enabled()) return false;
  MonoDebugHandle* handle = mono_debug_get_handle(image_);
  return handle && ((handle->symfile && mono_debug_symfile_is_loaded(handle->symfile)) || handle->ppdb);
}

Class* Assembly::FindClass(std::string_view fullName) const {
  std::string key(fullName);
  {
    std::lock_guard lock(mutex_);
    if (auto it = byName_.find(key); it != byName_.end()) return it->second;
  }
  Class* found = Lookup(fullName);
  std::lock_guard lock(mutex_);
  // The lock is released during Lookup, so two threads may resolve one name at once; emplace keeps
  // the first entry and drops the second.
  byName_.emplace(std::move(key), found);
  return found;
}

Class* Assembly::Lookup(std::string_view fullName) const {
  DomainScope scope(*owner_);
  // "Ns.Outer+Inner": the namespace ends at the last '.' before the first nesting separator.
  std::size_t nest = fullName.find_first_of("+/");
  // For "Ns.Outer+Inner" nest is 8, so top is "Ns.Outer"; without a separator nest is npos and
  // substr takes the whole name.
  std::string_view top = fullName.substr(0, nest);
  std::string ns, name;
  if (auto dot = top.rfind('.'); dot != std::string_view::npos) {
    ns = std::string(top.substr(0, dot));
    name = std::string(top.substr(dot + 1));
  } else {
    name = std::string(top);
  }
  if (name.empty()) return nullptr;
  MonoClass* klass = mono_class_from_name(image_, ns.c_str(), name.c_str());
  while (klass && nest != std::string_view::npos) {
    std::size_t next = fullName.find_first_of("+/", nest + 1);
    std::string_view inner =
        fullName.substr(nest + 1, next == std::string_view::npos ? std::string_view::npos : next - nest - 1);
    MonoClass* match = nullptr;
    void* iter = nullptr;
    while (MonoClass* nested = mono_class_get_nested_types(klass, &iter))
      if (inner == mono_class_get_name(nested)) {
        match = nested;
        break;
      }
    // A segment without a match makes klass null, which ends the loop with a null result.
    klass = match;
    nest = next;
  }
  return klass ? &owner_->Wrap(klass) : nullptr;
}

std::vector<Class*> Assembly::Types() const {
  DomainScope scope(*owner_);
  std::vector<Class*> types;
  int rows = mono_image_get_table_rows(image_, MONO_TABLE_TYPEDEF);
  for (int row = 2; row <= rows; ++row) {  // row 1 is the module type
    MonoError error;
    MonoClass* klass = mono_class_get_checked(image_, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row), &error);
    // A type that fails to load is left out and its error released; the loop goes on.
    if (!mono_error_ok(&error)) mono_error_cleanup(&error);
    if (klass) types.push_back(&owner_->Wrap(klass));
  }
  return types;
}

}  // namespace Runtime
