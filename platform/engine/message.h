#pragma once
// Messages by method name. The engine has no reflection: a component that answers to method names
// overrides Component::ReceiveMessage and returns whether it handled the name. Timed invokes, the
// SendMessage family and the engine's own named events (collisions, pointer events … raised by later layers
// or tests) all arrive there.

#include <any>
#include <span>
#include <string_view>

namespace Engine {

// Whether a message nobody handles is an error (logged as "SendMessage <method> has no receiver!").
enum class MessageReceiver { Required, Optional };

// Arguments of one message; 0 or 1 for the SendMessage family. Strings travel as std::string.
using MessageArgs = std::span<const std::any>;

}  // namespace Engine
