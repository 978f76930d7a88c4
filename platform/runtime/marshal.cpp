/*
 * Copies strings, byte blocks, boxed values and arrays between native memory and managed objects,
 * so neither side keeps a pointer into the other's data. New objects are made in the thread's
 * current domain, except for the NewString overload that is given one. Value classes are found by
 * managed name, in the core library or in the domain's cache. Value elements move in one memcpy,
 * which needs the same element size and layout on both sides; strings are converted one by one.
 */
#include "runtime/marshal.h"

#include <algorithm>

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
  // The length is passed along, so the view needs no terminating zero.
  return mono_string_new_len(domain, utf8.data(), static_cast<unsigned>(utf8.size()));
}

std::vector<std::byte> ToBytes(MonoArray* bytes) {
  if (!bytes) return {};
  uintptr_t length = mono_array_length(bytes);
  std::vector<std::byte> out(length);
  // An empty array has no element 0 to take the address of, and the data() of an empty vector may
  // be null, so the copy is skipped.
  if (length) std::memcpy(out.data(), mono_array_addr_with_size(bytes, 1, 0), length);
  return out;
}

MonoArray* NewByteArray(std::span<const std::byte> bytes) {
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
  if (!bytes.empty()) std::memcpy(mono_array_addr_with_size(array, 1, 0), bytes.data(), bytes.size());
  return array;
}

namespace {
// The prefix decides where to look: "System.Int32" is cut after its first 7 characters and "Int32"
// is looked up in the core library, while "Engine.Vector2" goes to the domain's mirror cache under
// its full name. In the root domain there is no Domain object, so a mirrored name ends in the
// exception below.
MonoClass* ValueClass(MonoDomain* raw, std::string_view managedName) {
  MonoClass* klass = nullptr;
  if (managedName.substr(0, 7) == "System.") {
    std::string name(managedName.substr(7));
    klass = mono_class_from_name(mono_get_corlib(), "System", name.c_str());
  } else if (Domain* domain = Domain::FromRaw(raw)) {
    if (Class* k = domain->Cache().Mirror(managedName)) klass = k->Raw();
  }
  if (!klass)
    throw detail::Error("System.TypeLoadException", "The current domain has no " + std::string(managedName) + ".");
  return klass;
}
}  // namespace

ObjectRef BoxRaw(std::string_view managedName, const void* value) {
  MonoDomain* raw = mono_domain_get();
  // Boxing copies the value and does not write to it; the const_cast only satisfies the API's
  // signature.
  return ObjectRef(mono_value_box(raw, ValueClass(raw, managedName), const_cast<void*>(value)));
}

// elementSize must be the size of the managed element, because it sets how much is copied: 3
// elements of 8 bytes copy 24 bytes.
MonoArray* NewValueArray(std::string_view elementName, std::size_t elementSize, const void* data, std::size_t count) {
  MonoDomain* raw = mono_domain_get();
  MonoArray* array = mono_array_new(raw, ValueClass(raw, elementName), count);
  if (count) std::memcpy(mono_array_addr_with_size(array, static_cast<int>(elementSize), 0), data, elementSize * count);
  return array;
}

std::size_t ArrayLength(MonoArray* array) { return array ? mono_array_length(array) : 0; }

void ReadValueArray(MonoArray* array, std::size_t elementSize, void* out, std::size_t count) {
  if (!array || count == 0) return;
  MonoClass* element = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
  // References must not be copied out as raw bytes, so only value types pass. The size must match
  // too: reading a long[] with an elementSize of 4 throws. A null array or a zero count has
  // already returned, without this check.
  if (mono_class_is_valuetype(element) == 0 ||
      static_cast<std::size_t>(mono_class_value_size(element, nullptr)) != elementSize)
    throw detail::Error("System.ArgumentException", "The array's elements are not of the expected type.");
  // Asking for 10 elements of an array of 4 copies 4 and leaves the rest of out as it was.
  count = std::min(count, ArrayLength(array));
  std::memcpy(out, mono_array_addr_with_size(array, static_cast<int>(elementSize), 0), elementSize * count);
}

MonoArray* NewStringArray(std::span<const std::string> texts) {
  MonoDomain* raw = mono_domain_get();
  MonoArray* array = mono_array_new(raw, mono_get_string_class(), texts.size());
  // References are stored one at a time through mono_array_setref, which tells the garbage
  // collector about each store; a memcpy would not.
  for (std::size_t i = 0; i < texts.size(); ++i) mono_array_setref(array, i, NewString(raw, texts[i]));
  return array;
}

std::vector<std::string> ToStrings(MonoArray* texts) {
  // A null array has length 0, so the loop below does not touch it.
  std::vector<std::string> out(ArrayLength(texts));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = ToUtf8(mono_array_get(texts, MonoString*, i));
  return out;
}

}  // namespace Runtime::Marshal
