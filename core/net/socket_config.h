#pragma once
// KSocketConfig: the settings of the event socket.

#include <cstdint>
#include <string>

namespace Kavra::Net {

struct KSocketConfig {
  // The default debug output writes only when true.
  bool debug = false;
  // Init calls Connect itself.
  bool autoConnect = false;
  // Milliseconds the background loops pause between checks; also the first pause after a failed connect.
  int32_t reconnectDelay = 5;
  // Seconds after which a pending acknowledgement is dropped.
  float ackExpirationTime = 30;
  // Seconds of pause after each ping exchange.
  float pingInterval = 25;
  // Seconds the ping loop waits for a pong.
  float pingTimeout = 60;
  std::string eventOpenName = "open";
  std::string eventConnectName = "connect";
  std::string eventDisconnectName = "disconnect";
  std::string eventErrorName = "error";
  std::string eventCloseName = "close";

  static KSocketConfig Default() { return KSocketConfig(); }
};

}  // namespace Kavra::Net
