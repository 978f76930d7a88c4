#pragma once
// The screen stand-in: its size in pixels. Root canvases are sized to it (ui/canvas.h).

namespace Engine::UI {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1920;
  static constexpr int kDefaultHeight = 1080;

  static int Width();
  static int Height();
  // Sizes must be positive (others are ignored); every root canvas of the loaded scenes follows at once.
  static void SetSize(int width, int height);
  // Back to the default size.
  static void Reset();
};

}  // namespace Engine::UI
