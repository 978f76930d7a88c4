#pragma once
// Adds the bridge's own adaptor components to AdaptorFactories: "HotComponentAdapter" and
// "Kavra.Core.DO_NOT_USE.ClassBindPlainAdapter". Idempotent; the boot code calls it with its components.

namespace Kavra::Core {

void AddBridgeAdaptorFactories();

}  // namespace Kavra::Core
