/*
 * Logs one fixed line at start-up and ignores the given domain.
 */
#include "bridge/hot_update_loaded_helper.h"

#include "engine/log.h"

namespace Kavra::Helper {

void HotUpdateLoadedHelper::Init(Runtime::Domain*) { Engine::Debug::Log(Engine::LogArg(std::string_view(InitLine))); }

}  // namespace Kavra::Helper
