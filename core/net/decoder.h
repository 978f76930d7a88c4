#pragma once
// Reads the text of a received WebSocket message into a packet. Every position is checked against the
// text's length; a namespace with nothing after it ("40/chat", "40/chat,") is a packet of that namespace.

#include <string_view>

#include "core/net/packet.h"

namespace Kavra::Net {

class Decoder {
 public:
  // A payload that is not JSON is written to the engine's exception log and left out. Any other bad text
  // throws SocketIOException "Packet decoding failed: " + the text.
  Packet Decode(std::string_view message) const;
};

}  // namespace Kavra::Net
