#pragma once
// The runtime's headers and small shared helpers, for the host's .cpp files only. Never include this from a
// header.

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/tokentype.h>
#include <mono/utils/mono-error.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/exception.h"

// From the runtime's symbol-file header, which cannot be included without glib's headers.
extern "C" MONO_API mono_bool mono_debug_symfile_is_loaded(MonoSymbolFile* symfile);
// Type lookups that report a failure instead of stopping the process (the plain forms assert).
extern "C" MONO_API MonoClass* mono_class_get_checked(MonoImage* image, uint32_t type_token, MonoError* error);
extern "C" MONO_API MonoClass* mono_class_from_typeref_checked(MonoImage* image, uint32_t type_token, MonoError* error);
// The runtime's public thread-state API (mono-threads-api.h, which Debian does not install); see
// thread_state.h.
extern "C" MONO_API void* mono_threads_enter_gc_unsafe_region(void** stackdata);
extern "C" MONO_API void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackdata);
extern "C" MONO_API void* mono_threads_enter_gc_safe_region_unbalanced(void** stackdata);
extern "C" MONO_API void mono_threads_exit_gc_safe_region_unbalanced(void* cookie, void** stackdata);

namespace Runtime::detail {

// Frees strings the runtime allocated.
struct MonoFree {
  void operator()(void* p) const { mono_free(p); }
};
using MonoText = std::unique_ptr<char, MonoFree>;

// "Ns.Outer+Inner" (reflection form) or "Ns.Outer/Inner" (metadata form, used by internal-call names).
std::string ClassFullName(MonoClass* klass, char nestedSeparator = '+');
// The full name of a type: its class's name, with "&" for by-ref.
std::string TypeFullName(MonoType* type);

inline Engine::Exception Error(std::string_view type, std::string message) {
  return Engine::Exception(std::string(type), std::move(message));
}

}  // namespace Runtime::detail
