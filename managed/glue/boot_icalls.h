#pragma once
// Kavra.Core.InitKavra's and Kavra.Core.CryptoMgr's internal calls. The boot component and the cipher live
// above the framework glue (bridge/), so the calls reach them through hooks that the bridge installs
// (InstallBootHooks); until then they fail with System.InvalidOperationException.

#include <string>
#include <string_view>

namespace Runtime {
class Domain;
class IcallRegistry;
}  // namespace Runtime

namespace Kavra::Facade {

struct BootCalls {
  // The domain of the latest start-up (null when none) and whether the game's assembly loaded into it.
  const Runtime::Domain* (*appdomain)() = nullptr;
  bool (*success)() = nullptr;
  void (*hotReload)() = nullptr;
  // Throw Engine::Exception.
  std::string (*encryptStr)(std::string_view value, std::string_view key) = nullptr;
  std::string (*decryptStr)(std::string_view value, std::string_view key) = nullptr;
};
void SetBootCalls(BootCalls calls);

void RegisterBootIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Facade
