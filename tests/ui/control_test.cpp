/*
 * Drives buttons, toggles, sliders, dropdowns and input fields through their own methods, without
 * the pointer. Listeners append to vectors, so one comparison at the end of a test checks which
 * changes were reported, in what order, and that refused or empty changes left no trace. The last
 * test clones a dropdown and separates what a copy takes along from what stays with the original.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ui/button.h"
#include "ui/dropdown.h"
#include "ui/image.h"
#include "ui/input_field.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/toggle.h"
#include "ui_fixture.h"

namespace Engine::UI::Testing {
namespace {

using ControlTest = UiTest;

TEST_F(ControlTest, ButtonClickRunsListenersInOrderOnlyWhileInteractable) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeBox("Button", canvas, {}, {100, 40});
  Button& button = o.AddComponent<Button>();
  std::vector<std::string> calls;
  button.OnClick().Add([&] { calls.push_back("first"); });
  const ListenerId second = button.OnClick().Add([&] { calls.push_back("second"); });
  button.OnClick().Add([&] {
    calls.push_back("third");
    button.OnClick().Remove(second);  // from inside a click: takes effect for the next one
  });
  // The first click runs all three listeners, the second only "first" and "third"; "third" then
  // removes the same id again, which changes nothing.
  EXPECT_TRUE(button.Click());
  EXPECT_TRUE(button.Click());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third", "first", "third"}));

  calls.clear();
  button.SetInteractable(false);
  EXPECT_FALSE(button.Click());
  // Each obstacle is lifted before the next is set, so each refusal of Click() has a single cause:
  // not interactable, inactive object, disabled component.
  button.SetInteractable(true);
  o.SetActive(false);
  EXPECT_FALSE(button.Click());
  o.SetActive(true);
  button.SetEnabled(false);
  EXPECT_FALSE(button.Click());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(button.CurrentState(), Selectable::State::Disabled);
}

TEST_F(ControlTest, ValueControlsNotifyOnlyRealChanges) {
  SceneObject& canvas = MakeCanvas();
  std::vector<std::string> seen;

  Toggle& toggle = MakeBox("Toggle", canvas, {}, {20, 20}).AddComponent<Toggle>();
  Image& check = MakeBox("Check", canvas, {}, {10, 10}).AddComponent<Image>();
  toggle.SetCheckmark(&check);
  toggle.OnValueChanged().Add([&](bool on) { seen.push_back(on ? "toggle on" : "toggle off"); });
  toggle.SetIsOn(true);
  toggle.SetIsOn(true);
  EXPECT_EQ(check.LastCrossFade().target.a, 1.0f);
  // Changes the state and fades the checkmark out, yet no "toggle off" may turn up in seen.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_EQ(check.LastCrossFade().target.a, 0.0f);

  Slider& slider = MakeBox("Slider", canvas, {}, {100, 20}).AddComponent<Slider>();
  slider.SetMinValue(0);
  slider.SetMaxValue(10);
  // The value is logged times ten as an integer so that a fraction survives: 2.5 becomes "slider
  // 25".
  slider.OnValueChanged().Add([&](float v) { seen.push_back("slider " + std::to_string(static_cast<int>(v * 10))); });
  slider.SetValue(2.5f);
  slider.SetValue(99);           // clamped to 10
  slider.SetValue(10);           // no change
  slider.SetWholeNumbers(true);  // 10 stays 10
  slider.SetValue(3.4f);         // rounded to 3
  // NaN is refused: the value stays at 3 and no listener runs. The normalized value is then (3 -
  // 0) / (10 - 0) = 0.3.
  slider.SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(slider.Value(), 3.0f);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.3f);

  SceneObject& captionObject = MakeBox("Caption", canvas, {}, {100, 20});
  Text& caption = captionObject.AddComponent<Text>();
  Dropdown& dropdown = MakeBox("Dropdown", canvas, {}, {100, 20}).AddComponent<Dropdown>();
  dropdown.AddOptions({"low", "mid", "high"});
  dropdown.SetCaptionText(&caption);
  dropdown.OnValueChanged().Add([&](int v) { seen.push_back("dropdown " + std::to_string(v)); });
  dropdown.SetValue(2);
  dropdown.SetValue(7);  // clamped to 2: no change
  // Clamped to index 0, a real change from 2, so it is reported and the caption turns to "low".
  dropdown.SetValue(-1);
  EXPECT_EQ(caption.GetText(), "low");
  // The value is 0 already, so emptying the list clears the caption without another notification.
  dropdown.ClearOptions();
  EXPECT_EQ(dropdown.Value(), 0);
  EXPECT_EQ(caption.GetText(), "");

  EXPECT_EQ(seen, (std::vector<std::string>{"toggle on", "slider 25", "slider 100", "slider 30", "dropdown 2",
                                            "dropdown 0"}));
}

TEST_F(ControlTest, InputFieldReportsTypingAndEndOfEdit) {
  SceneObject& canvas = MakeCanvas();
  Text& shown = MakeBox("Shown", canvas, {}, {100, 20}).AddComponent<Text>();
  InputField& field = MakeBox("Field", canvas, {}, {100, 20}).AddComponent<InputField>();
  field.SetTextComponent(&shown);
  field.SetCharacterLimit(4);
  std::vector<std::string> changes, ends;
  field.OnValueChanged().Add([&](const std::string& t) { changes.push_back(t); });
  field.OnEndEdit().Add([&](const std::string& t) { ends.push_back(t); });

  EXPECT_FALSE(field.Type("x")) << "not editing yet";
  field.ActivateInputField();
  // The limit counts characters, not bytes: the final text has four characters in six bytes.
  // Type() still returns true though "e" is dropped. The literal is split after \xA0 because a
  // following b or c would be read as further hex digits of the escape.
  EXPECT_TRUE(
      field.Type("a\xE4\xBD\xA0"
                 "b\bcde"));  // "a你b", backspace, "c", then the limit of 4 stops "e"
  field.DeactivateInputField();
  field.DeactivateInputField();
  // One entry per accepted keystroke, the backspace included; neither the refused "x" nor the
  // surplus "e" leaves one.
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "a\xE4\xBD\xA0",
                                               "a\xE4\xBD\xA0"
                                               "b",
                                               "a\xE4\xBD\xA0",
                                               "a\xE4\xBD\xA0"
                                               "c",
                                               "a\xE4\xBD\xA0"
                                               "cd"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"a\xE4\xBD\xA0"
                                            "cd"}))
      << "one end of edit per edit";
  EXPECT_EQ(shown.GetText(),
            "a\xE4\xBD\xA0"
            "cd");
  field.SetText("abcdefgh");
  EXPECT_EQ(field.GetText(), "abcd");
}

TEST_F(ControlTest, ClonedControlsKeepSettingsAndRemappedReferencesButNoListeners) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = MakeBox("Dropdown", canvas, {}, {100, 20});
  Image& background = o.AddComponent<Image>();
  Dropdown& dropdown = o.AddComponent<Dropdown>();
  // The label has to be a child of the cloned object: it is then copied along, and the caption
  // reference can be redirected to that copy.
  SceneObject& label = MakeBox("Label", o, {}, {100, 20});
  Text& caption = label.AddComponent<Text>();
  dropdown.SetTargetGraphic(&background);
  dropdown.AddOptions({"a", "b"});
  dropdown.SetCaptionText(&caption);
  dropdown.SetValue(1);
  int calls = 0;
  dropdown.OnValueChanged().Add([&](int) { ++calls; });

  Dropdown& copy = SceneObject::Clone(dropdown, &canvas.GetTransform());
  EXPECT_EQ(copy.Value(), 1);
  EXPECT_EQ(copy.Options(), dropdown.Options());
  EXPECT_EQ(copy.TargetGraphic(), copy.Owner().GetComponent<Image>());
  ASSERT_NE(copy.CaptionText(), nullptr);
  EXPECT_NE(copy.CaptionText(), &caption) << "points at the copy's own label";
  EXPECT_EQ(copy.CaptionText()->GetText(), "b");
  // The copy switches its own label to "a"; calls stays 0 because the listener stayed with the
  // original.
  copy.SetValue(0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(caption.GetText(), "b") << "the original's label is untouched";
}

}  // namespace
}  // namespace Engine::UI::Testing
