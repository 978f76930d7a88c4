#pragma once
// The parts of a ws:// or wss:// address.

#include <optional>
#include <string>

namespace Engine::Net {

struct WebSocketUrl {
  bool secure = false;
  std::string host;  // without brackets for IPv6
  std::string port;  // "80" / "443" when the address has none
  std::string target = "/";

  // None for anything but "ws://" or "wss://" (case-insensitive) with a host and, if given, a numeric port.
  static std::optional<WebSocketUrl> Parse(const std::string& url);
};

}  // namespace Engine::Net
