#pragma once
// The internal calls of the framework facade (Kavra.Framework.dll), one table per facade class. Whoever boots
// the runtime registers them (before or after Runtime::Host::Start).

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Facade {

// Also installs the scene-object resolver of the engine facade's wrappers (Runtime::SceneObjectOf).
void RegisterFrameworkIcalls(Runtime::IcallRegistry& registry);

// The tables, one per facade class.
void RegisterLogIcalls(Runtime::IcallRegistry& registry);             // Kavra.Core.Log
void RegisterAssetComponentIcalls(Runtime::IcallRegistry& registry);  // Vessa.AssetComponent, Vessa.LoadHandler …
void RegisterBattleOutPutIcalls(Runtime::IcallRegistry& registry);    // APIs.BattleOutPut
void RegisterHotComponentAdapterIcalls(Runtime::IcallRegistry& registry);  // Kavra.Core.HotComponentAdapter/Adaptor
void RegisterDomainRegistryIcalls(Runtime::IcallRegistry& registry);       // Kavra.Interface.DomainRegistry

}  // namespace Kavra::Facade
