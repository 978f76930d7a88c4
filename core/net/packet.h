#pragma once
// The packet model of the event socket: an Engine.IO packet, which for messages carries one Socket.IO
// packet, and the event read from an event packet's argument array.

#include <cstdint>
#include <optional>
#include <string>

#include "net/json_value.h"

namespace Kavra::Net {

using Engine::Net::JsonValue;

enum class EnginePacketType : int32_t {
  UNKNOWN = -1,
  OPEN = 0,
  CLOSE = 1,
  PING = 2,
  PONG = 3,
  MESSAGE = 4,
  UPGRADE = 5,
  NOOP = 6
};

enum class SocketPacketType : int32_t {
  UNKNOWN = -1,
  CONNECT = 0,
  DISCONNECT = 1,
  EVENT = 2,
  ACK = 3,
  ERROR = 4,
  BINARY_EVENT = 5,
  BINARY_ACK = 6,
  CONTROL = 7
};

// The name of a value; a value without a name as its number.
std::string ToString(EnginePacketType type);
std::string ToString(SocketPacketType type);

struct Packet {
  EnginePacketType enginePacketType = EnginePacketType::UNKNOWN;
  SocketPacketType socketPacketType = SocketPacketType::UNKNOWN;
  int32_t attachments = -1;
  std::string nsp = "/";
  // Acknowledgement id; negative means none.
  int32_t id = -1;
  std::optional<JsonValue> json;

  Packet() = default;
  explicit Packet(EnginePacketType engine) : enginePacketType(engine) {}
  Packet(EnginePacketType engine, SocketPacketType socket, int32_t attachments, std::string nsp, int32_t id,
         std::optional<JsonValue> json)
      : enginePacketType(engine),
        socketPacketType(socket),
        attachments(attachments),
        nsp(std::move(nsp)),
        id(id),
        json(std::move(json)) {}

  // "[Packet: enginePacketType=…, socketPacketType=…, attachments=…, nsp=…, id=…, json=…]".
  std::string ToString() const;

  friend bool operator==(const Packet&, const Packet&) = default;
};

struct SocketIOEvent {
  std::string name;
  std::optional<JsonValue> data;

  explicit SocketIOEvent(std::string name) : name(std::move(name)) {}
  SocketIOEvent(std::string name, std::optional<JsonValue> data) : name(std::move(name)), data(std::move(data)) {}

  // "[SocketIOEvent: name=…, data=…]".
  std::string ToString() const;

  friend bool operator==(const SocketIOEvent&, const SocketIOEvent&) = default;
};

}  // namespace Kavra::Net
