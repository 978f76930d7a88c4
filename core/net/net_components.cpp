/*
 * Registers the event socket's component with the engine's component registry under the
 * component's own kTypeName.
 */
#include "core/net/net_components.h"

#include "core/net/socket_io_component.h"
#include "engine/component_registry.h"

namespace Kavra::Net {

void RegisterNetComponents() {
  Engine::ComponentRegistry::Get().Register<SocketIOComponent>(std::string(SocketIOComponent::kTypeName));
}

}  // namespace Kavra::Net
