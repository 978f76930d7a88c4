#pragma once
// Kavra.Core.ClassBind's internal calls. Class binding itself lives above the framework glue, so the calls
// reach it through hooks that the binding code installs; until then they fail with
// System.InvalidOperationException.

#include "runtime/object_ref.h"

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Facade {

struct ClassBindCalls {
  // `bind` is the managed face of the component, `classData` a Kavra.Core.ClassData; throw Engine::Exception.
  Runtime::ObjectRef (*addClass)(Runtime::ObjectRef bind, Runtime::ObjectRef classData) = nullptr;
  void (*active)(Runtime::ObjectRef bind, Runtime::ObjectRef classData) = nullptr;
  void (*bindSelf)(Runtime::ObjectRef bind) = nullptr;
};
void SetClassBindCalls(ClassBindCalls calls);

void RegisterClassBindIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Facade
