#pragma once
// The adaptor tests that need an interface: a canvas, boxes on it, and the log lines they wrote.

#include <string>
#include <string_view>

#include "adaptors/adaptor_fixture.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/ui_registration.h"
#include "ui/ui_transform.h"

namespace Kavra::Adaptors::Testing {

class UiAdaptorTest : public AdaptorTest {
 protected:
  void SetUp() override {
    AdaptorTest::SetUp();
    Engine::UI::ResetUiState();
    Engine::UI::RegisterUiComponents();
    canvas = &Engine::UI::CreateUiObject("Canvas");
    canvas->AddComponent<Engine::UI::Canvas>();
  }
  void TearDown() override {
    Engine::UI::ResetUiState();
    AdaptorTest::TearDown();
  }
  // A 100 × 100 box with an image, centred at `offset` from the canvas centre.
  Engine::SceneObject& Box(std::string name, Engine::Vector2 offset = {}) {
    Engine::SceneObject& box = Engine::UI::CreateUiObject(std::move(name), &canvas->GetTransform());
    Engine::UI::UiTransformOf(box)->SetSizeDelta({100, 100});
    Engine::UI::UiTransformOf(box)->SetAnchoredPosition(offset);
    box.AddComponent<Engine::UI::Image>();
    return box;
  }
  size_t Count(std::string_view fragment) const {
    size_t n = 0;
    for (const auto& entry : log->Entries()) n += entry.text.find(fragment) != std::string::npos;
    return n;
  }
  static Engine::Vector2 Center(const Engine::SceneObject& o) {
    return Engine::Vector2(Engine::UI::UiTransformOf(o)->WorldCenter());
  }

  Engine::SceneObject* canvas = nullptr;
};

}  // namespace Kavra::Adaptors::Testing
