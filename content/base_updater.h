#pragma once
// BaseUpdater: an IUpdater that hands each report to a callback, for callers without an update screen.
// A report whose callback is none is ignored.

#include <functional>
#include <string>
#include <string_view>

#include "content/i_updater.h"

namespace Kavra::Core {

class BaseUpdater : public IUpdater {
 public:
  using TextCallback = std::function<void(std::string_view)>;
  using ProgressCallback = std::function<void(float)>;

  BaseUpdater() = default;
  // The last two come in the opposite order from the reports.
  BaseUpdater(TextCallback onMessage, ProgressCallback onProgress, TextCallback onVersion,
              ProgressCallback onLoadSceneProgress, std::function<void()> onLoadSceneFinish,
              std::function<void(bool)> onUpdateFinish);

  void OnMessage(std::string_view msg) override;
  void OnProgress(float progress) override;
  void OnVersion(std::string_view ver) override;
  void OnLoadSceneProgress(float progress) override;
  void OnLoadSceneFinish() override;
  void OnUpdateFinish(bool result) override;

  TextCallback onMessage;
  ProgressCallback onProgress;
  TextCallback onVersion;
  ProgressCallback onLoadSceneProgress;
  std::function<void(bool)> onUpdateFinish;
  std::function<void()> onLoadSceneFinish;
};

}  // namespace Kavra::Core
