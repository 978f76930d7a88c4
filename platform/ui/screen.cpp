/*
 * Holds one screen size for the whole process and has root canvases refit when SetSize accepts a
 * new one.
 */
#include "ui/screen.h"

#include "engine/scene_object.h"
#include "ui/canvas.h"

namespace Engine::UI {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
}  // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }

void Screen::SetSize(int width, int height) {
  // One bad dimension rejects both: (800, 0) leaves the width unchanged too.
  if (width <= 0 || height <= 0) return;
  g_width = width;
  g_height = height;
  for (Canvas* canvas : SceneObject::FindComponents<Canvas>(true))
    if (canvas->IsRootCanvas()) canvas->FitToScreen();
}

// Unlike SetSize, this refits no canvas.
void Screen::Reset() {
  g_width = kDefaultWidth;
  g_height = kDefaultHeight;
}

}  // namespace Engine::UI
