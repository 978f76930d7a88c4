// The built-in "MessageBox" template: a dialog laid out for the default screen and refitted to the real
// one by its canvas when a copy wakes.

#include "engine/scene_object.h"
#include "ui/builtin_resources.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "ui/ui_transform.h"

namespace Engine::UI {
namespace {

// Ties the object to a single anchor point of its parent. With both anchors equal there is no
// stretch, so the size delta is the size itself. The object must already have a UiTransform.
UiTransform& Place(SceneObject& o, Vector2 anchor, Vector2 position, Vector2 size) {
  UiTransform& t = *UiTransformOf(o);
  t.SetAnchors(anchor, anchor);
  t.SetSizeDelta(size);
  t.SetAnchoredPosition(position);
  return t;
}

// Anchors on opposite corners of the parent and a zero size delta make the object fill its parent.
void Stretch(SceneObject& o) {
  UiTransform& t = *UiTransformOf(o);
  t.SetAnchors({0, 0}, {1, 1});
  t.SetSizeDelta({0, 0});
  t.SetAnchoredPosition({0, 0});
}

Text& AddText(SceneObject& o, int fontSize, std::string text) {
  Text& t = o.AddComponent<Text>();
  t.SetFontSize(fontSize);
  t.SetColor(Color::Black());
  t.SetText(std::move(text));
  return t;
}

// anchorX is a fraction of the row's width: in the 640-wide row, 0.25 and 0.75 anchor the buttons
// at 160 and 480. That is 320 apart, which leaves a gap of 120 between buttons 200 wide.
void AddButton(SceneObject& buttons, const char* name, float anchorX, const char* label) {
  SceneObject& b = CreateDetachedUiObject(name, &buttons.GetTransform());
  Place(b, {anchorX, 0.5f}, {0, 0}, {200, 64});
  Image& background = b.AddComponent<Image>();
  b.AddComponent<Button>().SetTargetGraphic(&background);
  SceneObject& text = CreateDetachedUiObject("Text", &b.GetTransform());
  Stretch(text);
  AddText(text, 28, label);
}

}  // namespace

SceneObject& BuildMessageBoxTemplate() {
  SceneObject& root = CreateDetachedUiObject("MessageBox");
  UiTransform& rect = *UiTransformOf(root);
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetSizeDelta({static_cast<float>(Screen::kDefaultWidth), static_cast<float>(Screen::kDefaultHeight)});
  // Raycaster sorts hits by the root canvas's order, so this one comes before root canvases with
  // an order below 100.
  root.AddComponent<Canvas>().SetSortingOrder(100);
  // The backdrop takes every press outside the dialog's buttons.
  root.AddComponent<Image>().SetColor({0, 0, 0, 0.5f});

  // The panel is made before its siblings because later siblings are drawn over earlier ones; made
  // last, it would cover the texts and buttons.
  SceneObject& panel = CreateDetachedUiObject("Panel", &root.GetTransform());
  Place(panel, {0.5f, 0.5f}, {0, 0}, {720, 480});
  panel.AddComponent<Image>();

  // Taking positions as centres, the title spans 150 to 210, the content -90 to 130 and the
  // buttons -210 to -130, so they fit the panel's -240 to 240 without overlapping.
  SceneObject& title = CreateDetachedUiObject("Title", &root.GetTransform());
  Place(title, {0.5f, 0.5f}, {0, 180}, {640, 60});
  AddText(title, 36, "");

  SceneObject& content = CreateDetachedUiObject("Content", &root.GetTransform());
  Place(content, {0.5f, 0.5f}, {0, 20}, {640, 220});
  SceneObject& contentText = CreateDetachedUiObject("Text", &content.GetTransform());
  Stretch(contentText);
  AddText(contentText, 28, "");

  SceneObject& buttons = CreateDetachedUiObject("Buttons", &root.GetTransform());
  Place(buttons, {0.5f, 0.5f}, {0, -170}, {640, 80});
  AddButton(buttons, "Ok", 0.25f, "Ok");
  AddButton(buttons, "No", 0.75f, "No");
  return root;
}

}  // namespace Engine::UI
