#pragma once
// The hot-event tests' ground: a playing engine (BootWorld) whose game domain has this folder's fixture
// loaded and registered, class binding and the interface components registered, scene files written into
// the application folder, and the pointer of the input stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/boot_support.h"
#include "bridge/bridge_adaptors.h"
#include "bridge/class_bind_mgr.h"
#include "bridge/class_bind_settings.h"
#include "bridge/hot_domains.h"
#include "bridge/load_interpreter.h"
#include "core/life_cycle.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "game/ui/hot_event_settings.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"
#include "ui/input.h"
#include "ui/ui_registration.h"

namespace KavraTest {

inline const std::vector<uint8_t>& UiFixtureDll() {
  static const std::vector<uint8_t> bytes =
      ReadAll(std::filesystem::path(KAVRA_GAME_UI_FIXTURE_DIR) / "HotUpdateScripts.dll");
  return bytes;
}

class HotEventWorld : public ::testing::Test {
 protected:
  explicit HotEventWorld(Vessa::AssetLoadMode mode = Vessa::AssetLoadMode::Develop) : world(mode) {
    Engine::UI::ResetUiState();
    auto next = Runtime::Domain::Create("hot-events");
    next->LoadAssembly(std::as_bytes(std::span(UiFixtureDll())));
    Kavra::Core::LoadInterpreter::InitializeInterpreter(*next);
    domain = &Kavra::Core::HotDomains::Replace(std::move(next));
    Kavra::Core::RegisterClassBindComponents();
    Kavra::Core::AddBridgeAdaptorFactories();
    Engine::UI::RegisterUiComponents();
    Kavra::Zell::Runtime::UI::RegisterHotEventControls();
  }
  ~HotEventWorld() override { Engine::UI::ResetUiState(); }

  Engine::Scene LoadScene(const std::string& name, const nlohmann::json& objects) {
    const std::string path = "Scenes/" + name + ".json";
    const std::string text = nlohmann::json{{"name", name}, {"objects", objects}}.dump();
    WriteAll(world.AppFolder() / path, std::vector<uint8_t>(text.begin(), text.end()));
    return Engine::SceneManager::Get().LoadScene(path);
  }
  // Dispatcher and binding manager, as the start-up makes them; the manager binds the active scene at once.
  void StartBinding() {
    Kavra::Core::LifeCycleMgr::Initialize();
    Kavra::Core::ClassBindMgr::Instantiate();
  }
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) world.Step();
  }

  // A press and a release at a screen point, each in a frame of its own, through the input module.
  void Click(Engine::Vector2 at) {
    Engine::UI::Input::SetPointerPosition(at);
    Engine::UI::Input::SetPrimaryButton(true);
    world.Step();
    Engine::UI::Input::SetPrimaryButton(false);
    world.Step();
  }

  Runtime::Class& Type(const std::string& name) const {
    Runtime::Class* type = domain->FindClass(name);
    if (type == nullptr) throw std::runtime_error("no type " + name);
    return *type;
  }
  // What the fixture's methods were called with since the last call, "|"-separated.
  std::string Calls() const {
    return Type("HotUpdateScripts.Ui.Calls").FindMethod("Take", 0)->Invoke(nullptr, {}).Utf8();
  }

  static Engine::SceneObject& Object(const std::string& path) {
    Engine::SceneObject* found = Engine::SceneObject::Find(path);
    if (found == nullptr) throw std::runtime_error("no object " + path);
    return *found;
  }

  // Scene-file pieces: a root canvas with the input module, an interface object of a size at a place
  // (centre-relative; the screen is 1920 × 1080), and a host binding the fixture's Menu.
  static nlohmann::json Canvas(nlohmann::json children) {
    return {{"name", "Canvas"},
            {"components", {{{"type", "UiTransform"}}, {{"type", "Canvas"}}, {{"type", "InputModule"}}}},
            {"children", std::move(children)}};
  }
  static nlohmann::json Widget(const std::string& name, Engine::Vector2 at, nlohmann::json components) {
    nlohmann::json all = nlohmann::json::array(
        {{{"type", "UiTransform"}, {"settings", {{"sizeDelta", {100, 40}}, {"anchoredPosition", {at.x, at.y}}}}},
         {{"type", "Image"}}});
    for (auto& c : components) all.push_back(std::move(c));
    return {{"name", name}, {"components", std::move(all)}};
  }
  static nlohmann::json Host(const std::string& name, const std::string& id, const std::string& className = "Menu") {
    nlohmann::json entry = {{"classNamespace", "HotUpdateScripts.Ui"}, {"className", className}};
    return {{"name", name},
            {"id", id},
            {"components", {{{"type", "Kavra.Core.ClassBind"}, {"settings", {{"scriptsToBind", {entry}}}}}}}};
  }
  // A hot event on the host of that file id.
  static nlohmann::json Event(const std::string& host, const std::string& method, nlohmann::json parameters = nullptr,
                              const std::string& className = "HotUpdateScripts.Ui.Menu") {
    nlohmann::json e = {{"classBind", {{"id", host}}},
                        {"sceneObject", {{"id", host}}},
                        {"className", className},
                        {"methodName", method}};
    if (!parameters.is_null()) e["complexParameters"] = std::move(parameters);
    return e;
  }
  static Engine::Vector2 Screen(Engine::Vector2 at) { return {960 + at.x, 540 + at.y}; }

  BootWorld world;
  Runtime::Domain* domain = nullptr;
};

}  // namespace KavraTest
