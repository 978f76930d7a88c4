#pragma once
// LoadSceneHandler: the handle of one scene's bundles. The engine's scene loading then finds the scene in
// the loaded bundles by its path. A scene handle is created resolved, is in no path table, is never
// pooled and is released once. Main thread only.

#include <string_view>

#include "content/load_handler_base.h"
#include "content/load_task.h"

namespace Vessa {

class LoadSceneHandler final : public LoadHandlerBase {
 public:
  // Resolved against package P's tables, except in load mode Develop.
  LoadSceneHandler(std::string_view scenePath, std::string_view bundlePackageName);

  // Loads every bundle of the scene now, taking one reference on each.
  void LoadSceneBundle();
  // Loads them asynchronously; the last loader completes finishTask (at once when there is nothing to
  // load). The handle's bundle is set before the other waiters of finishTask run.
  void LoadSceneBundleAsync(const SignalSource& finishTask);
  // 100 in load mode Develop, 0 once released, else the mean progress of the scene's entries.
  float GetProgress() const;

  void ClearAsset() override;
};

}  // namespace Vessa
