/*
 * Loads a whole menu from scene text and checks that the settings reach the interface components,
 * then clicks a button through the real frame loop. The fixture registers an in-memory source with
 * the scene manager, the test stores the text there under a path, and LoadScene reads it by that
 * path. After the load, objects are looked up by their place in the hierarchy, and pointer state
 * is set before each Step so that the frame can act on it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene_manager.h"
#include "engine/scene_source.h"
#include "ui/button.h"
#include "ui/dropdown.h"
#include "ui/event_system.h"
#include "ui/image.h"
#include "ui/input.h"
#include "ui/input_field.h"
#include "ui/input_module.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/toggle.h"
#include "ui_fixture.h"

namespace Engine::UI::Testing {
namespace {

class MemorySource : public SceneSource {
 public:
  // The transparent comparator lets find take the string_view directly, without building a string
  // for the lookup.
  std::map<std::string, std::string, std::less<>> scenes;
  // An unknown path gives nullopt, which keeps a missing scene distinct from one that is present
  // but empty.
  std::optional<std::string> ReadScene(std::string_view path) override {
    auto it = scenes.find(path);
    return it != scenes.end() ? std::optional<std::string>(it->second) : std::nullopt;
  }
};

class UiSceneTest : public UiTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: it resets the interface state and registers the component types
    // that the scene text refers to by name.
    UiTest::SetUp();
    source = std::make_shared<MemorySource>();
    SceneManager::Get().AddSource(source);
  }
  // Shared with the scene manager, so a test can still add scenes after the source has been
  // registered.
  std::shared_ptr<MemorySource> source;
};

// References between objects use "id", not "name". Start points its button at its own id, and
// Quality names the caption before that child appears in the text, so a reference cannot be
// resolved at the moment it is read. Broken holds a setting of the wrong type on purpose.
constexpr const char* kMenu = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "UiTransform" }, { "type": "Canvas", "settings": { "sortingOrder": 3 } },
                                       { "type": "InputModule" } ],
    "children": [
      { "name": "Title", "components": [
          { "type": "UiTransform", "settings": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                 "sizeDelta": [0, 80], "anchoredPosition": [0, -10] } },
          { "type": "Text", "settings": { "text": "主菜单", "fontSize": 40, "color": [1, 0, 0] } } ] },
      { "name": "Start", "id": "start",
        "components": [ { "type": "UiTransform", "settings": { "sizeDelta": [200, 60], "anchoredPosition": [0, -300] } },
                        { "type": "Image", "settings": { "sprite": "button", "color": [0, 0, 1, 0.5] } },
                        { "type": "Button", "settings": { "targetGraphic": "start" } } ] },
      { "name": "Sound", "components": [ { "type": "UiTransform" }, { "type": "Toggle", "settings": { "isOn": true } } ] },
      { "name": "Volume", "components": [ { "type": "UiTransform" },
          { "type": "Slider", "settings": { "minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 7.6 } } ] },
      { "name": "Quality", "components": [ { "type": "UiTransform" },
          { "type": "Dropdown", "settings": { "options": ["low", "high"], "value": 1, "captionText": "caption" } } ],
        "children": [ { "name": "Caption", "id": "caption", "components": [ { "type": "UiTransform" }, { "type": "Text" } ] } ] },
      { "name": "Name", "components": [ { "type": "UiTransform" },
          { "type": "InputField", "settings": { "text": "player", "characterLimit": 3, "interactable": false } },
          { "type": "EventTrigger" } ] },
      { "name": "Broken", "components": [ { "type": "Text", "settings": { "fontSize": "big" } } ] }
    ] } ] })";

TEST_F(UiSceneTest, SceneFilesPlaceInterfaceComponentsWithTheirSettings) {
  source->scenes["Menu.json"] = kMenu;
  ASSERT_TRUE(SceneManager::Get().LoadScene("Menu.json").IsValid());

  SceneObject* canvas = SceneObject::Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetComponent<Canvas>()->SortingOrder(), 3);
  EXPECT_EQ(UiTransformOf(*canvas)->GetRect().Size(), Vector2(1920, 1080)) << "the root canvas covers the screen";

  SceneObject* title = SceneObject::Find("Canvas/Title");
  ASSERT_NE(title, nullptr);
  Text& text = *title->GetComponent<Text>();
  EXPECT_EQ(text.GetText(), "主菜单");
  EXPECT_EQ(text.FontSize(), 40);
  EXPECT_EQ(text.GetColor(), Color::Red());
  Vector3 corners[4];
  UiTransformOf(*title)->GetWorldCorners(corners);
  // Corner 1 is the top-left and corner 3 the bottom-right. The pivot is on the top edge, so the
  // strip starts at 1080 - 10 = 1070 and its height of 80 takes it down to 990.
  EXPECT_EQ(Vector2(corners[1]), Vector2(0, 1070)) << "a strip across the top, 10 px down";
  EXPECT_EQ(Vector2(corners[3]), Vector2(1920, 990));

  SceneObject* start = SceneObject::Find("Canvas/Start");
  ASSERT_NE(start, nullptr);
  // The setting names the object, and the button ends up with the graphic found on it.
  EXPECT_EQ(start->GetComponent<Button>()->TargetGraphic(), start->GetComponent<Image>());
  EXPECT_EQ(start->GetComponent<Image>()->Sprite(), "button");
  EXPECT_EQ(start->GetComponent<Image>()->GetColor(), Color(0, 0, 1, 0.5f));
  EXPECT_TRUE(SceneObject::Find("Canvas/Sound")->GetComponent<Toggle>()->IsOn());
  // The slider keeps whole numbers only, so 7.6 becomes 8.
  EXPECT_EQ(SceneObject::Find("Canvas/Volume")->GetComponent<Slider>()->Value(), 8.0f);
  EXPECT_EQ(SceneObject::Find("Canvas/Quality")->GetComponent<Dropdown>()->Value(), 1);
  // The caption has no text of its own in the scene; "high" is the option at index 1, written
  // there by the dropdown.
  EXPECT_EQ(SceneObject::Find("Canvas/Quality/Caption")->GetComponent<Text>()->GetText(), "high");
  InputField& name = *SceneObject::Find("Canvas/Name")->GetComponent<InputField>();
  // The character limit also applies to text that comes from the scene, so "player" is cut to
  // three characters.
  EXPECT_EQ(name.GetText(), "pla");
  EXPECT_FALSE(name.Interactable());
  EXPECT_TRUE(Logged("could not be read")) << "a bad setting is logged and the rest of the scene loads";

  // The input module runs the event system from the frame loop: a press and a release, one frame each.
  int clicks = 0;
  start->GetComponent<Button>()->OnClick().Add([&] { ++clicks; });
  // The pointer has to be over the button before the press, since the press goes to whatever lies
  // under it in that frame.
  Input::SetPointerPosition(CenterOf(*start));
  Input::SetPrimaryButton(true);
  EXPECT_TRUE(Input::PrimaryButtonDown());
  Step();
  EXPECT_TRUE(EventSystem::IsPointerPressed());
  EXPECT_FALSE(Input::PrimaryButtonDown()) << "down only in the frame it happened";
  // Press and release need a Step between them. Setting both before one Step would leave the
  // button up by the time the input module looks at it.
  Input::SetPrimaryButton(false);
  Step();
  // The click is counted once the release has been handled over the same button that was pressed.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(EventSystem::Selected(), start);
}

}  // namespace
}  // namespace Engine::UI::Testing
