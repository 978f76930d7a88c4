/*
 * Writes a packet as the text to be sent, appending its parts in a fixed order and leaving out
 * those that do not apply.
 */
#include "core/net/encoder.h"

#include "core/net/socket_io_exception.h"

namespace Kavra::Net {

std::string Encoder::Encode(const Packet& packet) const {
  try {
    std::string text = std::to_string(static_cast<int32_t>(packet.enginePacketType));
    if (packet.enginePacketType != EnginePacketType::MESSAGE) return text;
    text += std::to_string(static_cast<int32_t>(packet.socketPacketType));
    if (packet.socketPacketType == SocketPacketType::BINARY_EVENT ||
        packet.socketPacketType == SocketPacketType::BINARY_ACK) {
      text += std::to_string(packet.attachments);
      text += '-';
    }
    if (!packet.nsp.empty() && packet.nsp != "/") {
      text += packet.nsp;
      text += ',';
    }
    if (packet.id >= 0) text += std::to_string(packet.id);
    if (packet.json) {
      std::string json = packet.json->ToString();
      if (json != "null") text += json;
    }
    // An EVENT message with id 7 and payload ["chat"] gives 427["chat"] in namespace "/" and
    // 42/game,7["chat"] in "/game".
    return text;
  } catch (const Engine::Exception& e) {
    throw SocketIOException("Packet encoding failed: " + packet.ToString(), std::make_shared<Engine::Exception>(e));
  } catch (...) {
    // Other exceptions are wrapped too, so the component's senders need to catch only
    // SocketIOException for a packet that cannot be encoded.
    throw SocketIOException("Packet encoding failed: " + packet.ToString(),
                            std::make_shared<Engine::Exception>(Engine::Exception::FromCurrent()));
  }
}

}  // namespace Kavra::Net
