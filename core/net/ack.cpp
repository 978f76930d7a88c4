/*
 * Stamps an acknowledgement with the wall clock when it is made, runs its callback with the reply
 * and renders it as text.
 */
#include "core/net/ack.h"

#include <ctime>

namespace Kavra::Net {

Ack::Ack(int32_t packetId, AckAction action, double created)
    : packetId(packetId), time(std::chrono::system_clock::now()), created(created), action(std::move(action)) {}

void Ack::Invoke(const std::optional<JsonValue>& json) const {
  // Calling an empty std::function would throw, so an ack without an action does nothing.
  if (action) action(json);
}

std::string Ack::ToString() const {
  std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return "[Ack: packetId=" + std::to_string(packetId) + ", time=" + text +
         ", action=" + (action ? "AckAction" : "null") + "]";
}

}  // namespace Kavra::Net
