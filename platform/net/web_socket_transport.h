#pragma once
// The platform's WebSocket connection (Boost.Beast over Boost.Asio; wss:// through OpenSSL, with the
// peer's certificate verified against the system's trust store and its host name).

#include <memory>
#include <string>

#include "net/web_socket.h"

namespace Engine::Net {

// For "ws://host[:port]/path?query" or "wss://…"; Engine::Exception "System.ArgumentException" for any
// other address. Not yet connected.
std::unique_ptr<WebSocket> MakeWebSocket(const std::string& url);

}  // namespace Engine::Net
