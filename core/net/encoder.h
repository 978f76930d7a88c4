#pragma once
// The text form of a packet: the engine type digit; for a message the socket type digit, "N-" for binary
// types, the namespace and "," unless it is "/" or empty, the id when it is not negative, and the payload's
// compact text unless it is "null".

#include <string>

#include "core/net/packet.h"

namespace Kavra::Net {

class Encoder {
 public:
  // SocketIOException "Packet encoding failed: " + the packet's text form, with the failure inside.
  std::string Encode(const Packet& packet) const;
};

}  // namespace Kavra::Net
