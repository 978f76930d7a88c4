#pragma once
// The native side of Kavra.Core.ClassBind's internal calls (managed/glue/class_bind_icalls.h): interpreted
// code's AddClass, Active and BindSelf reach the component behind the managed face. Each interpreted
// ClassData object stands for one native entry of the component (ClassBind::ManagedEntry); its namespace,
// class name and activeAfter are read at each call and the run-time flags and adaptor written back.

namespace Kavra::Core {

// Idempotent.
void InstallClassBindCalls();

}  // namespace Kavra::Core
