// Addresses the WebSocket transport accepts.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "net/web_socket_transport.h"
#include "net/web_socket_url.h"

namespace Engine::Net {
namespace {

// Each row pairs an address with its expected parts, or with nullopt where Parse must refuse it.
TEST(WebSocketUrlTest, ReadsWsAndWssAddresses) {
  struct Case {
    const char* url;
    std::optional<WebSocketUrl> parts;
  };
  const std::vector<Case> cases = {
      {"ws://127.0.0.1:3000/socket.io/?EIO=3&transport=websocket",
       WebSocketUrl{false, "127.0.0.1", "3000", "/socket.io/?EIO=3&transport=websocket"}},
      {"wss://example.org/chat", WebSocketUrl{true, "example.org", "443", "/chat"}},
      {"WS://host", WebSocketUrl{false, "host", "80", "/"}},
      {"ws://host?x=1", WebSocketUrl{false, "host", "80", "/?x=1"}},
      {"ws://[::1]:8080/", WebSocketUrl{false, "::1", "8080", "/"}},
      {"http://host/", std::nullopt},
      {"ws://", std::nullopt},
      {"ws://host:/", std::nullopt},
      {"ws://host:99999/", std::nullopt},
      {"ws://host:80a/", std::nullopt},
      {"ws://user@host/", std::nullopt},
      {"host:80", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parts = WebSocketUrl::Parse(c.url);
    // An assertion, since the lines below dereference both optionals and need them to agree.
    ASSERT_EQ(parts.has_value(), c.parts.has_value()) << c.url;
    if (!parts) continue;
    EXPECT_EQ(parts->secure, c.parts->secure) << c.url;
    EXPECT_EQ(parts->host, c.parts->host) << c.url;
    EXPECT_EQ(parts->port, c.parts->port) << c.url;
    EXPECT_EQ(parts->target, c.parts->target) << c.url;
  }
  EXPECT_THROW(MakeWebSocket("ftp://host/"), Engine::Exception);
}

TEST(WebSocketTransportTest, ARefusedConnectIsAnErrorEventAndStaysClosed) {
  // Port 1 on loopback: nothing listens there.
  auto ws = MakeWebSocket("ws://127.0.0.1:1/");
  std::string error;
  ws->SetHandlers({.open = [] {},
                   .message = [](const std::string&) {},
                   .error = [&](const std::string& e) { error = e; },
                   .close = [] {}});
  // The refusal has to reach the error handler before Connect returns, because the checks below do
  // not wait.
  ws->Connect();
  EXPECT_FALSE(ws->IsConnected());
  EXPECT_FALSE(error.empty());
  EXPECT_THROW(ws->Send("2"), Engine::Exception);
  // Starts true, so a callback that never runs fails the check too. The callback has to run inside
  // SendAsync, as the result is read right after it.
  bool result = true;
  ws->SendAsync("2", [&](bool ok) { result = ok; });
  EXPECT_FALSE(result);
}

}  // namespace
}  // namespace Engine::Net
