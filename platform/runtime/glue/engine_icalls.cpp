/*
 * Fills one registry with the engine facade's internal calls by running the register function of
 * each area in turn.
 */
#include "runtime/glue/engine_icalls.h"

namespace Runtime {

void RegisterEngineIcalls(IcallRegistry& registry) {
  RegisterDebugIcalls(registry);
  RegisterValueTypeIcalls(registry);
  RegisterTimeIcalls(registry);
  RegisterApplicationIcalls(registry);
  RegisterSceneIcalls(registry);
  RegisterAssetIcalls(registry);
  RegisterUiIcalls(registry);
  RegisterRenderIcalls(registry);
}

}  // namespace Runtime
