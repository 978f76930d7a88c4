#pragma once
// Ack: an acknowledgement the client waits for, by the id its event was sent with.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/net/packet.h"

namespace Kavra::Net {

using AckAction = std::function<void(const std::optional<JsonValue>& payload)>;

struct Ack {
  int32_t packetId = 0;
  // Local date and time of creation, for the text form.
  std::chrono::system_clock::time_point time;
  // Creation on the client's monotonic clock (seconds); what expiry is measured on.
  double created = 0;
  AckAction action;

  Ack(int32_t packetId, AckAction action, double created);

  void Invoke(const std::optional<JsonValue>& json) const;
  // "[Ack: packetId=…, time=…, action=…]", the time as local "yyyy-MM-dd HH:mm:ss".
  std::string ToString() const;
};

}  // namespace Kavra::Net
