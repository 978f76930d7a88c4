#pragma once
// Shared fixture of the dispatcher tests: a fresh engine and dispatcher per case, objects that take no engine
// passes of their own, and one trace of what the dispatcher ran, frame by frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/life_cycle.h"
#include "engine/engine_fixture.h"
#include "engine/scene_object.h"

namespace Kavra::Core::Testing {

// An engine object for entries to belong to; the engine itself calls nothing on it per frame.
class Body : public Engine::Component {
 public:
  Body() { SetPasses(Engine::FramePass::None); }
  void Touch() { ++touched; }
  int touched = 0;
};

class LifeCycleTest : public Engine::Testing::EngineTest {
 public:  // table cases reach the helpers through a reference to the fixture
  void SetUp() override {
    EngineTest::SetUp();
    LifeCycleMgr::Initialize();
    mgr = LifeCycleMgr::Instance();
    ASSERT_NE(mgr, nullptr);
    trace.clear();
  }

  Body& Make(const std::string& name) { return Engine::SceneObject::Create(name).AddComponent<Body>(); }

  // An action that writes "<tag>" to the trace.
  LifeCycleAction Note(std::string tag) {
    return LifeCycleAction([this, tag = std::move(tag)] { trace.push_back(tag); });
  }

  // Everything an adaptor registers for a woken object (creation without work, as adaptors do).
  void RegisterAll(Body& body, const std::string& tag) {
    mgr->AddAwakeItem(body, Note(tag + ".awake"));
    mgr->AddOnEnableItem(body, Note(tag + ".enable"));
    mgr->AddStartItem(body, Note(tag + ".start"));
    mgr->AddFixedUpdateItem(body, Note(tag + ".fixed"), &body.Owner());
    mgr->AddUpdateItem(body, Note(tag + ".update"), &body.Owner());
    mgr->AddLateUpdateItem(body, Note(tag + ".late"), &body.Owner());
  }

  // Runs one frame of 0.02 s (exactly one physics step) and returns what ran in it.
  std::vector<std::string> Frame() {
    trace.clear();
    Step(0.02f);
    return trace;
  }

  LifeCycleMgr* mgr = nullptr;
  std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;

}  // namespace Kavra::Core::Testing
