/*
 * Finds a canvas's place among nested canvases, fits a root canvas to the screen and notifies the
 * objects below it.
 */
#include "ui/canvas.h"

#include "engine/scene_object.h"
#include "ui/screen.h"
#include "ui/ui_transform.h"

namespace Engine::UI {

bool Canvas::IsRootCanvas() const {
  const Transform* parent = GetTransform().Parent();
  // The search starts at the parent, since starting here would find this canvas itself.
  return parent == nullptr || parent->Owner().GetComponentInParent<Canvas>(true) == nullptr;
}

const Canvas& Canvas::RootCanvas() const {
  const Canvas* root = this;
  // Runs to the top without stopping early, so the last canvas found is the outermost.
  for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent())
    if (auto* c = t->Owner().GetComponent<Canvas>()) root = c;
  return *root;
}

void Canvas::FitToScreen() {
  UiTransform* rect = UiTransformOf(Owner());
  if (rect == nullptr || !IsRootCanvas()) return;
  const auto w = static_cast<float>(Screen::Width());
  const auto h = static_cast<float>(Screen::Height());
  rect->SetAnchors({0, 0}, {0, 0});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta({w, h});
  // With the pivot centred, an 800 by 600 screen gives (400, 300); z is kept.
  rect->SetPosition({w / 2, h / 2, rect->Position().z});
  rect->SetRotation(Quaternion::Identity());
}

void Canvas::NotifyHierarchy() {
  Owner().Deliver(SceneObject::Spread::Down, "OnCanvasHierarchyChanged", {}, MessageReceiver::Optional);
}

}  // namespace Engine::UI
