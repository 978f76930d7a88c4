/*
 * Turns an event packet's argument array into a SocketIOEvent, checking the count before it reads
 * an element and throwing at the first mismatch.
 */
#include "core/net/parser.h"

#include "core/net/socket_io_exception.h"

namespace Kavra::Net {

SocketIOEvent Parser::Parse(const JsonValue& json) const {
  std::size_t count = json.Count();
  if (count != 1 && count != 2)
    throw SocketIOException("Invalid number of parameters received: " + std::to_string(count));
  JsonValue name = json[0];
  if (name.GetKind() != JsonValue::Kind::String) {
    throw SocketIOException("Invalid parameter type. " + std::string(JsonValue::KindName(name.GetKind())) +
                            " received while expecting STRING");
  }
  // ["chat"] gives an event whose data is empty, which differs from one with an empty string.
  if (count == 1) return SocketIOEvent(name.StringContent());
  JsonValue data = json[1];
  // ["chat","hi"] passes, while ["chat",5] throws because a number is neither kind.
  if (data.GetKind() != JsonValue::Kind::Object && data.GetKind() != JsonValue::Kind::String) {
    throw SocketIOException("Invalid argument type. " + std::string(JsonValue::KindName(data.GetKind())) + " received");
  }
  return SocketIOEvent(name.StringContent(), std::move(data));
}

}  // namespace Kavra::Net
