#pragma once
// Reads the argument array of an event packet: the event name, then at most one argument, an object or a
// string.

#include "core/net/packet.h"

namespace Kavra::Net {

class Parser {
 public:
  // SocketIOException "Invalid number of parameters received: N", "Invalid parameter type. KIND received
  // while expecting STRING" or "Invalid argument type. KIND received".
  SocketIOEvent Parse(const JsonValue& json) const;
};

}  // namespace Kavra::Net
