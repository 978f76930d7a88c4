#pragma once
// Shared fixture of the interface tests: the engine fixture plus a fresh interface state and registered
// interface types, and helpers to build interface objects and find their screen points.

#include "engine/engine_fixture.h"
#include "engine/scene_object.h"
#include "ui/canvas.h"
#include "ui/ui_registration.h"
#include "ui/ui_transform.h"

namespace Engine::UI::Testing {

using Engine::Testing::Events;

class UiTest : public Engine::Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetUiState();
    RegisterUiComponents();
  }
  void TearDown() override {
    ResetUiState();
    EngineTest::TearDown();
  }

  // A root canvas over the whole screen.
  static SceneObject& MakeCanvas(std::string name = "Canvas") {
    SceneObject& o = CreateUiObject(std::move(name));
    o.AddComponent<Canvas>();
    return o;
  }
  // An object under `parent`, its centre at the parent's centre plus `offset`, of the given size.
  static SceneObject& MakeBox(std::string name, SceneObject& parent, Vector2 offset, Vector2 size) {
    SceneObject& o = CreateUiObject(std::move(name), &parent.GetTransform());
    UiTransform& t = *UiTransformOf(o);
    t.SetSizeDelta(size);
    t.SetAnchoredPosition(offset);
    return o;
  }
  // Where an object's rect centre is on the screen.
  static Vector2 CenterOf(const SceneObject& o) { return Vector2(UiTransformOf(o)->WorldCenter()); }
};

}  // namespace Engine::UI::Testing
