/*
 * Builds the text of the calling thread's managed stack, or gives up with nullopt at the first
 * frame it can't write the way the managed trace would. CallerStackText collects raw frames with a
 * stack walk, then formats each through AppendMethod, which gets its names from AppendClass and
 * AppendType, and adds the source position from the debug information. The Append helpers write
 * straight into the given string and may leave it half-written when they return false, so the text
 * must be dropped then.
 */
#include "runtime/caller_stack.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "runtime/mono_api.h"

namespace Runtime {

namespace {

using detail::MonoText;

struct Frame {
  MonoMethod* method;
  int32_t nativeOffset;
  bool managed;
};

// Returning false tells the walk to go on. Frames are only recorded here; naming them waits until
// the walk is over.
mono_bool Collect(MonoMethod* method, int32_t nativeOffset, int32_t, mono_bool managed, void* data) {
  static_cast<std::vector<Frame>*>(data)->push_back({method, nativeOffset, managed != 0});
  return false;
}

// Names the managed trace would write as they are: reflection escapes some characters, and the ones below
// also mark generic, compiler-generated and nested-type forms.
bool PlainName(std::string_view name) {
  return !name.empty() && name.find_first_of(",+[]&*\\<>`= \t\n") == std::string_view::npos;
}

// Recurses to the outermost class before writing anything, because only that one carries the
// namespace.
bool AppendClass(MonoClass* klass, std::string& out) {
  std::string_view name = mono_class_get_name(klass);
  if (!PlainName(name)) return false;
  if (MonoClass* outer = mono_class_get_nesting_type(klass)) {
    if (!AppendClass(outer, out)) return false;
    out += '+';
  } else if (const char* ns = mono_class_get_namespace(klass); ns != nullptr && *ns != '\0') {
    if (!PlainName(ns)) return false;
    out += ns;
    out += '.';
  }
  out += name;
  return true;
}

// A parameter's type as Type.ToString writes it: plain classes, single-dimension arrays of them, by-ref.
bool AppendType(MonoType* type, std::string& out) {
  switch (mono_type_get_type(type)) {
    case MONO_TYPE_GENERICINST:
    case MONO_TYPE_VAR:
    case MONO_TYPE_MVAR:
    case MONO_TYPE_ARRAY:
    case MONO_TYPE_PTR:
    case MONO_TYPE_FNPTR:
    case MONO_TYPE_TYPEDBYREF: return false;
    case MONO_TYPE_SZARRAY: {
      // The element goes through AppendType again, so int[][] becomes "System.Int32[]" and then
      // "System.Int32[][]", and an array of a refused type is refused too.
      MonoClass* element = mono_class_get_element_class(mono_class_from_mono_type(type));
      if (element == nullptr || !AppendType(mono_class_get_type(element), out)) return false;
      out += "[]";
      break;
    }
    default: {
      MonoClass* klass = mono_class_from_mono_type(type);
      if (klass == nullptr || !AppendClass(klass, out)) return false;
    }
  }
  // By-ref is a flag on the type, not part of its class, so the suffix goes last: a ref int[]
  // gives "System.Int32[]&".
  if (mono_type_is_byref(type)) out += '&';
  return true;
}

// Whether the method's own signature declares generic parameters (its metadata row, so that definitions and
// instances answer alike).
bool IsGenericMethod(MonoMethod* method) {
  const uint32_t token = mono_method_get_token(method);
  // Where the metadata row can't be read, the answer is true, which sends the frame to the managed
  // formatter instead of risking a wrong name.
  if (mono_metadata_token_table(token) != MONO_TABLE_METHOD) return true;
  MonoImage* image = mono_class_get_image(mono_method_get_class(method));
  const MonoTableInfo* table = mono_image_get_table_info(image, MONO_TABLE_METHOD);
  const uint32_t row = mono_metadata_token_index(token);
  if (table == nullptr || row == 0 || row > static_cast<uint32_t>(mono_table_info_get_rows(table))) return true;
  // Token rows count from 1 and the decoder's from 0, hence row - 1.
  const char* blob =
      mono_metadata_blob_heap(image, mono_metadata_decode_row_col(table, row - 1, MONO_METHOD_SIGNATURE));
  // The blob starts with its compressed length. Past that, the first byte is the calling
  // convention, whose 0x10 bit marks a generic method.
  mono_metadata_decode_blob_size(blob, &blob);
  return (static_cast<unsigned char>(*blob) & 0x10) != 0;
}

// Takes ownership of `attributes` and frees it. A null list or a null attribute class counts as
// "not present".
bool HasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attribute) {
  if (attributes == nullptr) return false;
  const bool has = attribute != nullptr && mono_custom_attrs_has_attr(attributes, attribute);
  mono_custom_attrs_free(attributes);
  return has;
}

// Frames the managed trace writes with extra steps: hidden ones, async state machines' (renamed to their
// method), methods and classes with generic parameters.
bool NeedsManagedFormat(MonoMethod* method, MonoClass* owner) {
  // Both classes are looked up once, on the first call, so the runtime must be running by then.
  static MonoClass* const hidden =
      mono_class_from_name(mono_get_corlib(), "System.Diagnostics", "StackTraceHiddenAttribute");
  static MonoClass* const stateMachine =
      mono_class_from_name(mono_get_corlib(), "System.Runtime.CompilerServices", "IAsyncStateMachine");
  // The two lookups fail differently: without IAsyncStateMachine each frame needs the managed
  // format, while without the hidden attribute no frame counts as hidden. The attribute reads come
  // last, after the other tests have had a chance to settle the answer.
  return IsGenericMethod(method) || stateMachine == nullptr || mono_class_is_assignable_from(stateMachine, owner) ||
         HasAttribute(mono_custom_attrs_from_method(method), hidden) ||
         HasAttribute(mono_custom_attrs_from_class(owner), hidden);
}

// "Ns.Type.Method (System.Int32 count, System.String& name)", as the managed trace names a method.
bool AppendMethod(MonoMethod* method, MonoClass* owner, std::string& out) {
  std::string_view name = mono_method_get_name(method);
  if (name.empty() || name.find_first_of("<>`") != std::string_view::npos || NeedsManagedFormat(method, owner) ||
      !AppendClass(owner, out))
    return false;
  out += '.';
  out += name;
  MonoMethodSignature* signature = mono_method_signature(method);
  if (signature == nullptr) return false;
  const uint32_t count = mono_signature_get_param_count(signature);
  std::vector<const char*> names(count, nullptr);
  if (count > 0) mono_method_get_param_names(method, names.data());
  out += " (";
  void* iterator = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    MonoType* type = mono_signature_get_params(signature, &iterator);
    // `names` starts out as nulls, so a parameter that got no name ends the attempt here.
    if (type == nullptr || names[i] == nullptr || *names[i] == '\0') return false;
    if (i > 0) out += ", ";
    if (!AppendType(type, out)) return false;
    out += ' ';
    out += names[i];
  }
  out += ')';
  return true;
}

std::string AssemblyName(MonoClass* klass) {
  MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(klass));
  const char* name = assembly != nullptr ? mono_assembly_name_get_name(mono_assembly_get_name(assembly)) : nullptr;
  return name != nullptr ? name : "";
}

bool StartsWith(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).starts_with(prefix);
}

}  // namespace

std::optional<std::string> CallerStackText(const std::vector<std::string>& skippedAssemblies) {
  std::vector<Frame> frames;
  mono_stack_walk(&Collect, &frames);
  MonoDomain* domain = mono_domain_get();
  std::string text;
  for (const Frame& frame : frames) {
    MonoClass* owner = mono_method_get_class(frame.method);
    if (owner == nullptr) return std::nullopt;
    const bool skipped =
        std::find(skippedAssemblies.begin(), skippedAssemblies.end(), AssemblyName(owner)) != skippedAssemblies.end();
    if (!frame.managed) {
      // The managed trace keeps only native-call and dynamic-method wrappers among the wrappers.
      MonoText full(mono_method_full_name(frame.method, false));
      const bool kept =
          StartsWith(full.get(), "(wrapper managed-to-native)") || StartsWith(full.get(), "(wrapper dynamic-method)");
      // Wrappers the managed trace leaves out are passed over, as are kept ones from a skipped
      // assembly. A kept wrapper of another assembly, or an unmanaged frame that isn't a wrapper,
      // ends the attempt.
      if (!StartsWith(full.get(), "(wrapper ") || (kept && !skipped)) return std::nullopt;
      continue;
    }
    if (skipped) continue;
    std::string line = "  at ";
    if (!AppendMethod(frame.method, owner, line)) return std::nullopt;
    MonoDebugSourceLocation* location =
        mono_debug_lookup_source_location(frame.method, static_cast<uint32_t>(frame.nativeOffset), domain);
    if (location == nullptr) return std::nullopt;
    const bool known = location->source_file != nullptr && *location->source_file != '\0';
    if (known) {
      char offset[32];
      // An il_offset of 28 gives " [0x0001c] in ".
      std::snprintf(offset, sizeof offset, " [0x%05x] in ", location->il_offset);
      line += offset;
      line += location->source_file;
      line += ':';
      line += std::to_string(location->row);
    }
    // The location owns the file name, so it is freed only after the name has been copied into the
    // line, and before the early return so that neither path leaks it. `known` was worked out
    // earlier because the location can't be read any more.
    mono_debug_free_source_location(location);
    if (!known) return std::nullopt;
    if (!text.empty()) text += '\n';
    text += line;
  }
  // When no frame is left to show, the result is an empty string, not nullopt.
  return text;
}

}  // namespace Runtime
