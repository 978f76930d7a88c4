#pragma once
// The class-binding tests' ground: a playing engine (BootWorld) whose game domain has the boot fixture
// loaded and registered, the dispatcher, class binding registered, scene files written into the
// application folder, and the fixture's BindLog.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/boot_support.h"
#include "bridge/bridge_adaptors.h"
#include "bridge/class_bind.h"
#include "bridge/class_bind_engine_objects.h"
#include "bridge/class_bind_mgr.h"
#include "bridge/class_bind_settings.h"
#include "bridge/class_bind_values.h"
#include "bridge/hot_domains.h"
#include "bridge/load_interpreter.h"
#include "core/hot_adaptor.h"
#include "core/life_cycle.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/member.h"
#include "runtime/method.h"

namespace KavraTest {

class ClassBindWorld : public ::testing::Test {
 protected:
  ClassBindWorld() {
    auto next = Runtime::Domain::Create("class-bind");
    next->LoadAssembly(std::as_bytes(std::span(FixtureDll())));
    Kavra::Core::LoadInterpreter::InitializeInterpreter(*next);
    domain = &Kavra::Core::HotDomains::Replace(std::move(next));
    Kavra::Core::RegisterClassBindComponents();
    Kavra::Core::AddBridgeAdaptorFactories();
  }
  ~ClassBindWorld() override { Kavra::Core::ClassBindValues::SetAssetLoader(nullptr); }

  // Writes a scene file of these root objects and loads it (single, or added to the loaded ones).
  Engine::Scene LoadScene(const std::string& name, const nlohmann::json& objects, bool additive = false) {
    const std::string path = "Scenes/" + name + ".json";
    const std::string text = nlohmann::json{{"name", name}, {"objects", objects}}.dump();
    WriteAll(world.AppFolder() / path, std::vector<uint8_t>(text.begin(), text.end()));
    return Engine::SceneManager::Get().LoadScene(
        path, additive ? Engine::LoadSceneMode::Additive : Engine::LoadSceneMode::Single);
  }
  // Dispatcher and manager, as the start-up makes them; the manager binds the active scene as it wakes.
  void StartBinding() {
    Kavra::Core::LifeCycleMgr::Initialize();
    Kavra::Core::ClassBindMgr::Instantiate();
  }

  // A root object description with one class-binding component.
  static nlohmann::json Bound(const std::string& name, nlohmann::json entries,
                              nlohmann::json children = nlohmann::json::array()) {
    return {{"name", name},
            {"components", {{{"type", "Kavra.Core.ClassBind"}, {"settings", {{"scriptsToBind", std::move(entries)}}}}}},
            {"children", std::move(children)}};
  }
  static nlohmann::json Entry(const std::string& className, nlohmann::json fields = nlohmann::json::array(),
                              bool activeAfter = true) {
    return {{"classNamespace", "HotUpdateScripts.Binding"},
            {"className", className},
            {"activeAfter", activeAfter},
            {"fields", std::move(fields)}};
  }

  Runtime::Class& Type(const std::string& name) const {
    Runtime::Class* type = domain->FindClass(name);
    if (type == nullptr) throw std::runtime_error("no type " + name);
    return *type;
  }
  // What the fixture's classes logged so far, "|"-separated.
  std::string Events() const {
    return Type("HotUpdateScripts.Binding.BindLog").FindMethod("Joined", 0)->Invoke(nullptr, {}).Utf8();
  }
  static Engine::SceneObject& Object(const std::string& path) {
    Engine::SceneObject* found = Engine::SceneObject::Find(path);
    if (found == nullptr) throw std::runtime_error("no object " + path);
    return *found;
  }
  // The adaptor components on the object (destroyed ones left out).
  static int Adaptors(const Engine::SceneObject& object) {
    int count = 0;
    for (size_t i = 0; i < object.ComponentCount(); ++i)
      if (const Engine::Component& c = object.ComponentAt(i);
          !c.IsBeingDestroyed() && dynamic_cast<const Kavra::Core::IHotAdaptor*>(&c))
        ++count;
    return count;
  }

  BootWorld world;
  Runtime::Domain* domain = nullptr;
};

}  // namespace KavraTest
