#pragma once
// The log viewer's texture set, placed with the scene. Textures are data here: each is its name.

#include <string>

namespace Kavra::Game {

struct Images {
  std::string clearImage, collapseImage, clearOnNewSceneImage, showTimeImage, showSceneImage, userImage,
      showMemoryImage, softwareImage, dateImage, showFpsImage, infoImage, saveLogsImage, searchImage, copyImage,
      closeImage, buildFromImage, systemInfoImage, graphicsInfoImage, backImage, logImage, warningImage, errorImage,
      barImage, button_activeImage, even_logImage, odd_logImage, selectedImage, HotDoImage;
  std::string logViewerScrollerSkin;
};

}  // namespace Kavra::Game
