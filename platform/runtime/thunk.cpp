/*
 * Supplies the untemplated half of a thunk call: moving the calling thread into the thunk's domain
 * and back, and turning Mono exceptions and null receivers into C++ ones.
 */
#include "runtime/thunk.h"

#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/mono_api.h"
#include "runtime/thread_attach.h"

namespace Runtime::detail {

MonoDomain* EnterForThunk(MonoDomain* domain) {
  MonoDomain* current = mono_domain_get();
  if (current == domain) return nullptr;
  // No current domain means the thread is not attached yet. Attaching may already land it in the
  // target domain, so the comparison is repeated before switching.
  if (!current) {
    EnsureThreadAttached();
    current = mono_domain_get();
    if (current == domain) return nullptr;
  }
  if (!mono_domain_set(domain, false))
    throw Error("System.InvalidOperationException", "The thunk's domain is unloading.");
  return current;
}

// Forced, so the thread gets back even when the previous domain is unloading.
void LeaveForThunk(MonoDomain* previous) { mono_domain_set(previous, true); }

void ThrowManaged(MonoException* exception) {
  throw ManagedException::FromObject(ObjectRef(reinterpret_cast<MonoObject*>(exception)));
}

ManagedException ReadManaged(MonoException* exception) {
  return ManagedException::FromObject(ObjectRef(reinterpret_cast<MonoObject*>(exception)));
}

void ThrowNullReceiver(const Method* method) {
  throw Engine::Exception::NullReference("The instance method " + method->Owner().FullName() + "." + method->Name() +
                                         " was called without an instance.");
}

MonoDomain* RawDomainOf(const Method& method) { return method.Owner().Owner().Raw(); }

}  // namespace Runtime::detail
