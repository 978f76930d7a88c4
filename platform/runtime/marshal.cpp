#include "runtime/marshal.h"

#include <cstring>

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/mono_api.h"

namespace Runtime::Marshal {

std::string ToUtf8(MonoString* text) {
  if (!text) return {};
  detail::MonoText utf8(mono_string_to_utf8(text));
  return utf8 ? std::string(utf8.get()) : std::string();
}

std::optional<std::string> ToOptionalUtf8(MonoString* text) {
  if (!text) return std::nullopt;
  return ToUtf8(text);
}

MonoString* NewString(std::string_view utf8) { return NewString(mono_domain_get(), utf8); }

MonoString* NewString(MonoDomain* domain, std::string_view utf8) {
  return mono_string_new_len(domain, utf8.data(), static_cast<unsigned>(utf8.size()));
}

std::vector<std::byte> ToBytes(MonoArray* bytes) {
  if (!bytes) return {};
  uintptr_t length = mono_array_length(bytes);
  std::vector<std::byte> out(length);
  if (length) std::memcpy(out.data(), mono_array_addr_with_size(bytes, 1, 0), length);
  return out;
}

MonoArray* NewByteArray(std::span<const std::byte> bytes) {
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
  if (!bytes.empty()) std::memcpy(mono_array_addr_with_size(array, 1, 0), bytes.data(), bytes.size());
  return array;
}

ObjectRef BoxRaw(std::string_view managedName, const void* value) {
  MonoDomain* raw = mono_domain_get();
  MonoClass* klass = nullptr;
  if (managedName.substr(0, 7) == "System.") {
    std::string name(managedName.substr(7));
    klass = mono_class_from_name(mono_get_corlib(), "System", name.c_str());
  } else if (Domain* domain = Domain::FromRaw(raw)) {
    if (Class* k = domain->Cache().Mirror(managedName)) klass = k->Raw();
  }
  if (!klass) throw detail::Error("System.TypeLoadException", "The current domain has no " + std::string(managedName) + ".");
  return ObjectRef(mono_value_box(raw, klass, const_cast<void*>(value)));
}

}  // namespace Runtime::Marshal
