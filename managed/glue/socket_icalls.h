#pragma once
// The event socket as game code sees it (Kavra.Net in the framework facade): the JSON values, the packet
// codec and SocketIOComponent. Handlers, acknowledgements and completions are managed delegates; the
// facade wraps them so that the native side hands over texts, never managed objects it made itself.

namespace Runtime {
class IcallRegistry;
}

namespace Kavra::Facade {

void RegisterSocketIcalls(Runtime::IcallRegistry& registry);

}  // namespace Kavra::Facade
