/*
 * Writes packets, events and their type values as readable text for debug output and failure
 * reports. Type values are looked up in name tables, and payloads go through JsonText.
 */
#include "core/net/packet.h"

#include <array>
#include <string_view>

namespace Kavra::Net {

namespace {

template <std::size_t N>
std::string NameOf(int32_t value, const std::array<std::string_view, N>& names) {
  // names[0] is the name of -1.
  auto index = static_cast<int64_t>(value) + 1;
  // MESSAGE is 4, so index 5 gives "MESSAGE"; a value of 9 gives index 10, outside either table,
  // and shows as "9". Adding 1 in 64 bits cannot overflow.
  if (index >= 0 && index < static_cast<int64_t>(N)) return std::string(names[static_cast<std::size_t>(index)]);
  return std::to_string(value);
}

// Never throws: a string that is not UTF-8 shows with U+FFFD, so a failure report can always be written.
std::string JsonText(const std::optional<JsonValue>& json) {
  // A missing payload leaves nothing after "json=" or "data=".
  if (!json) return {};
  if (json->GetKind() == JsonValue::Kind::Baked) return json->ToString();
  // An indent of -1 keeps the dump on one line.
  return json->Raw().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string ToString(EnginePacketType type) {
  // The order must follow the enum's values from -1 up, since NameOf finds a name by position
  // alone.
  static constexpr std::array<std::string_view, 8> names = {"UNKNOWN", "OPEN",    "CLOSE",   "PING",
                                                            "PONG",    "MESSAGE", "UPGRADE", "NOOP"};
  return NameOf(static_cast<int32_t>(type), names);
}

std::string ToString(SocketPacketType type) {
  static constexpr std::array<std::string_view, 9> names = {"UNKNOWN", "CONNECT",      "DISCONNECT", "EVENT",  "ACK",
                                                            "ERROR",   "BINARY_EVENT", "BINARY_ACK", "CONTROL"};
  return NameOf(static_cast<int32_t>(type), names);
}

std::string Packet::ToString() const {
  return "[Packet: enginePacketType=" + Net::ToString(enginePacketType) +
         ", socketPacketType=" + Net::ToString(socketPacketType) + ", attachments=" + std::to_string(attachments) +
         ", nsp=" + nsp + ", id=" + std::to_string(id) + ", json=" + JsonText(json) + "]";
}

std::string SocketIOEvent::ToString() const {
  return "[SocketIOEvent: name=" + name + ", data=" + JsonText(data) + "]";
}

}  // namespace Kavra::Net
