#pragma once
// The internal calls of the skeleton wrappers' managed faces (Framework.Skeleton in Kavra.Framework.dll),
// and the registration of their component types.

namespace Runtime {
class IcallRegistry;
}

namespace Framework::Skeleton {

void RegisterSkeletonIcalls(Runtime::IcallRegistry& registry);
// The component types game code reaches by name; call after every engine reset.
void RegisterSkeletonComponents();

}  // namespace Framework::Skeleton
