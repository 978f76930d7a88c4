#pragma once
// The one start-up of the runtime host, shared by the player, the test programs and the benchmarks:
// every layer registers its internal calls here, the game's error log becomes the core's error record, and
// the host starts over the facade folder. Internal calls of one's own (a test fixture's) go into
// Runtime::Icalls() before or after it.

#include <filesystem>

namespace Runtime {
class Host;
class IcallRegistry;
}  // namespace Runtime

namespace Kavra::Startup {

// The framework's, the game's and the bridge's tables (the engine facade's are Host::Start's own).
void RegisterInternalCalls(Runtime::IcallRegistry& registry);

// Registers into Runtime::Icalls(), installs the error record and starts the host. Throws
// Engine::Exception (System.InvalidOperationException) when the host has started already.
Runtime::Host& StartHost(const std::filesystem::path& facadeFolder);

}  // namespace Kavra::Startup
