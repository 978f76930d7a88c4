#pragma once
// Kavra.Core.ClassBind's internal calls: interpreted
// code's AddClass, Active and BindSelf reach the component behind the managed face. Each interpreted
// ClassData object stands for one native entry of the component (ClassBind::ManagedEntry); its namespace,
// class name and activeAfter are read at each call and the run-time flags and adaptor written back.

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Core {

// The "Kavra.Core.ClassBind" table.
void RegisterClassBindIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Core
