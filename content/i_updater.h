#pragma once
// IUpdater: what the update component reports, in the order of its operations.

#include <string_view>

namespace Kavra::Core {

class IUpdater {
 public:
  virtual ~IUpdater() = default;
  virtual void OnMessage(std::string_view msg) = 0;
  // Update or download progress, 0 to 1.
  virtual void OnProgress(float progress) = 0;
  virtual void OnVersion(std::string_view ver) = 0;
  // Progress of the game scene's load, 0 to 1.
  virtual void OnLoadSceneProgress(float progress) = 0;
  // The game scene is loaded and active.
  virtual void OnLoadSceneFinish() = 0;
  // False when the user went back from the server error.
  virtual void OnUpdateFinish(bool result) = 0;
};

}  // namespace Kavra::Core
