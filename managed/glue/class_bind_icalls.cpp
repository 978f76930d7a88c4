/*
 * Forwards three managed calls to function pointers held in one process-wide table. Each goes
 * through Calls(), which checks all three pointers before handing out any, so a partly filled
 * table fails like an empty one. The table is read at call time, so registration and hook
 * installation may happen in either order.
 */
#include "managed/glue/class_bind_icalls.h"

#include "engine/exception.h"
#include "runtime/icall.h"

namespace Kavra::Facade {

namespace {

ClassBindCalls g_calls;

const ClassBindCalls& Calls() {
  if (g_calls.addClass == nullptr || g_calls.active == nullptr || g_calls.bindSelf == nullptr)
    throw Engine::Exception::InvalidOperation("Class binding is not available in this host.");
  return g_calls;
}

Runtime::ObjectRef AddClassNative(Runtime::ObjectRef bind, Runtime::ObjectRef classData) {
  return Calls().addClass(bind, classData);
}
void ActiveNative(Runtime::ObjectRef bind, Runtime::ObjectRef classData) { Calls().active(bind, classData); }
void BindSelfNative(Runtime::ObjectRef bind) { Calls().bindSelf(bind); }

}  // namespace

// Replaces the whole table at once; a default-constructed ClassBindCalls makes the calls fail
// again.
void SetClassBindCalls(ClassBindCalls calls) { g_calls = calls; }

void RegisterClassBindIcalls(Runtime::IcallRegistry& registry) {
  using Runtime::Icall;
  registry.Add("Kavra.Core.ClassBind", {
                                           Icall<&AddClassNative>("AddClassNative"),
                                           Icall<&ActiveNative>("ActiveNative"),
                                           Icall<&BindSelfNative>("BindSelfNative"),
                                       });
}

}  // namespace Kavra::Facade
