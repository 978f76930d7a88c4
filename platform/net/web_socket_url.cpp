#include "net/web_socket_url.h"

#include <algorithm>
#include <cctype>

namespace Engine::Net {

std::optional<WebSocketUrl> WebSocketUrl::Parse(const std::string& url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return std::nullopt;
  std::string scheme = url.substr(0, scheme_end);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  WebSocketUrl parts;
  if (scheme == "wss")
    parts.secure = true;
  else if (scheme != "ws")
    return std::nullopt;

  std::string rest = url.substr(scheme_end + 3);
  auto target_at = rest.find_first_of("/?");
  std::string authority = rest.substr(0, target_at);
  if (target_at != std::string::npos) {
    parts.target = rest.substr(target_at);
    // A query directly after the host still needs a path, so "?x=1" becomes "/?x=1".
    if (parts.target[0] == '?') parts.target.insert(0, "/");
  }
  if (authority.find('@') != std::string::npos) return std::nullopt;

  std::string port;
  if (!authority.empty() && authority[0] == '[') {
    auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    parts.host = authority.substr(1, close - 1);
    std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else {
    // Without a colon, rfind gives npos and substr takes the whole authority as the host.
    auto colon = authority.rfind(':');
    parts.host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
  }
  if (parts.host.empty()) return std::nullopt;
  if (port.empty()) {
    // A colon with nothing after it is refused, not defaulted.
    if (authority.back() == ':') return std::nullopt;
    port = parts.secure ? "443" : "80";
  }
  // The length and digit tests run first, so stoi can neither throw nor overflow.
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }) ||
      std::stoi(port) > 65535) {
    return std::nullopt;
  }
  parts.port = port;
  return parts;
}

}  // namespace Engine::Net
