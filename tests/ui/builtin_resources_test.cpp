/*
 * Covers the built-in resources that are looked up by name. Load hands out a shared template,
 * Instantiate makes a copy of it that can be shown and pressed, and Register adds a builder for a
 * further name. The tests follow the message box from its template through two copies to clicks,
 * then check that a reset of the engine state makes the next Load build a new template.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "ui/builtin_resources.h"
#include "ui/button.h"
#include "ui/event_system.h"
#include "ui/raycaster.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "ui_fixture.h"

namespace Engine::UI::Testing {
namespace {

using BuiltinResourcesTest = UiTest;

// Null stands both for a path that leads nowhere and for an object there without a Text, so one
// check on the result covers the two.
Text* TextAt(SceneObject& root, const char* path) {
  Transform* t = root.GetTransform().Find(path);
  return t != nullptr ? t->Owner().GetComponent<Text>() : nullptr;
}
Button* ButtonAt(SceneObject& root, const char* path) {
  Transform* t = root.GetTransform().Find(path);
  return t != nullptr ? t->Owner().GetComponent<Button>() : nullptr;
}

TEST_F(BuiltinResourcesTest, MessageBoxTemplateHasTheDialogsParts) {
  SceneObject* box = BuiltinResources::Load("MessageBox");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->ActiveInHierarchy()) << "a template lives outside every scene";
  EXPECT_EQ(BuiltinResources::Load("MessageBox"), box) << "built once";
  for (const char* path : {"Title", "Content/Text", "Buttons/Ok/Text", "Buttons/No/Text"}) {
    SCOPED_TRACE(path);
    EXPECT_NE(TextAt(*box, path), nullptr);
  }
  EXPECT_NE(ButtonAt(*box, "Buttons/Ok"), nullptr);
  EXPECT_NE(ButtonAt(*box, "Buttons/No"), nullptr);
  EXPECT_EQ(TextAt(*box, "Buttons/Ok/Text")->GetText(), "Ok");
  EXPECT_EQ(TextAt(*box, "Buttons/No/Text")->GetText(), "No");
}

TEST_F(BuiltinResourcesTest, InstantiatedMessageBoxesArePressedByPointerAndByCode) {
  Screen::SetSize(1280, 720);
  SceneObject* first = BuiltinResources::Instantiate("MessageBox");
  SceneObject* second = BuiltinResources::Instantiate("MessageBox");
  ASSERT_TRUE(first != nullptr && second != nullptr);
  // Hidden so that pointer presses can reach only the first copy; the Ok listener added to it
  // below would betray a mix-up with "second ok".
  second->SetActive(false);
  TextAt(*first, "Title")->SetText("提示");
  TextAt(*first, "Content/Text")->SetText("无法获取服务器信息");
  EXPECT_EQ(TextAt(*second, "Title")->GetText(), "") << "copies are independent";

  std::vector<std::string> answers;
  ButtonAt(*first, "Buttons/Ok")->OnClick().Add([&] { answers.push_back("ok"); });
  ButtonAt(*first, "Buttons/No")->OnClick().Add([&] { answers.push_back("no"); });
  ButtonAt(*second, "Buttons/Ok")->OnClick().Add([&] { answers.push_back("second ok"); });

  // The copy's canvas fitted it to the screen; its buttons lie where the pointer can press them.
  auto centre = [&](const char* path) {
    return Vector2(UiTransformOf(first->GetTransform().Find(path)->Owner())->WorldCenter());
  };
  const Vector2 ok = centre("Buttons/Ok"), no = centre("Buttons/No");
  // 640 is half the screen width set above, so Ok must lie in the left half and No in the right.
  EXPECT_TRUE(ok.x > 0 && ok.x < 640 && no.x > 640 && no.x < 1280) << ok << " " << no;
  EventSystem::Click(centre("Buttons/Ok/Text"));
  EventSystem::Click(no);
  EventSystem::Click({5, 5});  // on the backdrop: nothing
  ButtonAt(*first, "Buttons/Ok")->Click();
  // The press on the Ok label reaches the button above it in the hierarchy, No adds its own entry,
  // and the last "ok" comes from Click() called in code.
  EXPECT_EQ(answers, (std::vector<std::string>{"ok", "no", "ok"}));
  EXPECT_EQ(Raycaster::Raycast({5, 5}).object.Get(), first) << "the backdrop is modal";
}

TEST_F(BuiltinResourcesTest, TemplatesAreRebuiltAfterAnEngineResetAndNamesAreChecked) {
  SceneObject* before = BuiltinResources::Load("MessageBox");
  ASSERT_NE(before, nullptr);
  // The id is copied out before the reset, so the comparison needs no access to the old template
  // afterwards.
  const ObjectId id = before->Id();
  EngineState::Reset();
  SceneObject* after = BuiltinResources::Load("MessageBox");
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->Id(), id);
  EXPECT_NE(TextAt(*after, "Content/Text"), nullptr);

  EXPECT_EQ(BuiltinResources::Load("NoSuchThing"), nullptr);
  EXPECT_TRUE(Logged("There is no built-in resource named 'NoSuchThing'."));
  BuiltinResources::Register("Marker", []() -> SceneObject& { return CreateDetachedUiObject("Marker"); });
  SceneObject* marker = BuiltinResources::Instantiate("Marker");
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->Name(), "Marker(Clone)");
}

}  // namespace
}  // namespace Engine::UI::Testing
