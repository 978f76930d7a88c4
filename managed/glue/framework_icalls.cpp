/*
 * Fills the given registry with the facade's tables by running each register function once, then
 * hands the life-cycle glue its scene-object resolver. The resolver is not tied to the registry
 * passed in, while the tables are. A new facade table takes effect only when its register function
 * is called here.
 */
#include "managed/glue/framework_icalls.h"

#include "game/android/android_icalls.h"
#include "game/util/support_icalls.h"
#include "managed/glue/life_cycle_icalls.h"
#include "managed/glue/managed_life_cycle.h"
#include "managed/glue/socket_icalls.h"
#include "managed/glue/thread_icalls.h"
#include "runtime/wrapped_object.h"

namespace Kavra::Facade {

void RegisterFrameworkIcalls(Runtime::IcallRegistry& registry) {
  RegisterLogIcalls(registry);
  RegisterThreadIcalls(registry);
  RegisterLifeCycleIcalls(registry);
  Kavra::Game::RegisterSupportIcalls(registry);
  Kavra::Game::RegisterAndroidIcalls(registry);
  RegisterBattleOutPutIcalls(registry);
  RegisterAssetComponentIcalls(registry);
  RegisterHotComponentAdapterIcalls(registry);
  RegisterSocketIcalls(registry);
  RegisterDomainRegistryIcalls(registry);
  // Engine wrappers know their scene object: the life-cycle glue finds it through them.
  SetSceneObjectResolver(&Runtime::SceneObjectOf);
}

}  // namespace Kavra::Facade
