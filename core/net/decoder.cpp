/*
 * Parses one text packet from left to right: type digits, optional namespace, optional id, JSON
 * payload. Unreadable types or ids throw through Fail, while a payload that does not parse is only
 * logged and the packet is still returned.
 */
#include "core/net/decoder.h"

#include <charconv>

#include "core/net/socket_io_exception.h"
#include "engine/log.h"

namespace Kavra::Net {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only reached for texts that cannot be read; the caught failure becomes the inner exception.
[[noreturn]] void Fail(std::string_view message, std::string reason) {
  throw SocketIOException("Packet decoding failed: " + std::string(message),
                          std::make_shared<Engine::Exception>("System.FormatException", std::move(reason)));
}

int32_t Digit(std::string_view message, std::size_t at) {
  if (at >= message.size()) Fail(message, "Index was outside the bounds of the array.");
  if (!IsDigit(message[at])) Fail(message, "Input string was not in a correct format.");
  return message[at] - '0';
}

}  // namespace

Packet Decoder::Decode(std::string_view message) const {
  Packet packet;
  std::size_t i = 0;
  packet.enginePacketType = static_cast<EnginePacketType>(Digit(message, 0));
  if (packet.enginePacketType == EnginePacketType::MESSAGE) {
    packet.socketPacketType = static_cast<SocketPacketType>(Digit(message, 1));
    i = 1;
  }
  // Too short for any further part; nsp is left as Packet initialises it, not set to "/".
  if (message.size() <= 2) return packet;

  std::size_t p = i + 1;
  // For `42/chat,7["a"]` p starts at 2, the comma ends the namespace "/chat", 7 becomes the id and
  // `["a"]` the payload. Without a comma the whole rest is the namespace.
  if (p < message.size() && message[p] == '/') {
    std::size_t comma = message.find(',', p);
    std::size_t end = comma == std::string_view::npos ? message.size() : comma;
    packet.nsp = std::string(message.substr(p, end - p));
    p = comma == std::string_view::npos ? message.size() : comma + 1;
  } else {
    packet.nsp = "/";
  }

  if (p < message.size() && IsDigit(message[p])) {
    std::size_t end = p;
    while (end < message.size() && IsDigit(message[end])) ++end;
    int32_t id = 0;
    auto [rest, error] = std::from_chars(message.data() + p, message.data() + end, id);
    // from_chars reports digits beyond int32_t, such as 2147483648, as an error.
    if (error != std::errc() || rest != message.data() + end)
      Fail(message, "Value was either too large or too small for an Int32.");
    packet.id = id;
    p = end;
  }

  if (p + 1 < message.size()) {
    std::string_view payload = message.substr(p);
    if (auto json = JsonValue::TryParse(payload)) {
      packet.json = std::move(*json);
    } else {
      // TryParse gives no reason, so the text is parsed again just to get the exception to log.
      try {
        JsonValue::Parse(payload);
      } catch (const Engine::Exception& e) {
        Engine::Debug::LogException(e);
      }
    }
  }
  return packet;
}

}  // namespace Kavra::Net
