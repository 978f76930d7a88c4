/*
 * Registers three layers' internal calls and installs the battle error record, then starts the
 * host over the given facade folder. Both steps come before Host::Start, so a call that it rejects
 * has already run them.
 */
#include "startup/host_start.h"

#include "bridge/bridge_icalls.h"
#include "game/debug/battle_error_record.h"
#include "game/glue/game_icalls.h"
#include "managed/glue/framework_icalls.h"
#include "runtime/host.h"
#include "runtime/icall.h"

namespace Kavra::Startup {

void RegisterInternalCalls(Runtime::IcallRegistry& registry) {
  Facade::RegisterFrameworkIcalls(registry);
  Game::RegisterGameIcalls(registry);
  Core::RegisterBridgeIcalls(registry);
}

Runtime::Host& StartHost(const std::filesystem::path& facadeFolder) {
  RegisterInternalCalls(Runtime::Icalls());
  APIs::InstallBattleErrorRecord();
  Runtime::HostOptions options;
  options.facadeDirectory = facadeFolder;
  return Runtime::Host::Start(options);
}

}  // namespace Kavra::Startup
