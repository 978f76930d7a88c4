#pragma once
// A SocketIOComponent on a scene object, over the scripted WebSocket and the manual loop time; frames are
// stepped by the engine's frame loop, so the component's per-frame step runs as it does in a game.

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/net/socket_io_component.h"
#include "engine/application.h"
#include "engine/engine_fixture.h"
#include "engine/scene_object.h"
#include "net/fake_web_socket.h"
#include "net/manual_loop_time.h"

namespace Kavra::Net::Testing {

class SocketClientTest : public Engine::Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Application::SetPlaying(true);
    socket = &Engine::SceneObject::Create("Socket").AddComponent<SocketIOComponent>();
    socket->SetTransport(FakeFactory(script), time);
    socket->debugMethod = [this](const std::string& text) {
      std::lock_guard lock(debugMutex);
      debug.push_back(text);
    };
  }

  // Init, Connect, the loops parked, one frame: the main thread has seen the connection come up.
  void ConnectWith(KSocketConfig config = {}) {
    socket->Init("ws://test/socket.io/?EIO=3&transport=websocket", config);
    socket->Connect();
    time->Settle();
    Step();
  }

  FakeWebSocket& Ws() {
    std::lock_guard lock(script->mutex);
    if (script->current == nullptr) throw std::runtime_error("no connection was made");
    return *script->current;
  }

  // Records every raise of `name` on this client: the data's text and whether it ran on the main thread.
  struct Raised {
    std::vector<std::string> data;
    std::vector<bool> onMainThread;
  };
  std::shared_ptr<Raised> Record(const std::string& name) {
    auto raised = std::make_shared<Raised>();
    auto main = std::this_thread::get_id();
    socket->On(name, MakeEventHandler([raised, main](const SocketIOEvent& e) {
                 raised->data.push_back(e.data ? e.data->ToString() : "");
                 raised->onMainThread.push_back(std::this_thread::get_id() == main);
               }));
    return raised;
  }

  bool DebugSaid(const std::string& text) const {
    std::lock_guard lock(debugMutex);
    for (const auto& line : debug)
      if (line == text) return true;
    return false;
  }

  std::shared_ptr<SocketScript> script = std::make_shared<SocketScript>();
  std::shared_ptr<ManualLoopTime> time = std::make_shared<ManualLoopTime>();
  SocketIOComponent* socket = nullptr;
  mutable std::mutex debugMutex;
  std::vector<std::string> debug;
};

}  // namespace Kavra::Net::Testing
