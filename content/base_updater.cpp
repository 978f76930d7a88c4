/*
 * Each override tests its public callback member at the time of the report and calls it directly.
 * A callback can therefore be set, replaced or cleared between reports, and what it throws reaches
 * the reporter.
 */
#include "content/base_updater.h"

#include <utility>

namespace Kavra::Core {

BaseUpdater::BaseUpdater(TextCallback onMessage, ProgressCallback onProgress, TextCallback onVersion,
                         ProgressCallback onLoadSceneProgress, std::function<void()> onLoadSceneFinish,
                         std::function<void(bool)> onUpdateFinish)
    : onMessage(std::move(onMessage)),
      onProgress(std::move(onProgress)),
      onVersion(std::move(onVersion)),
      onLoadSceneProgress(std::move(onLoadSceneProgress)),
      onUpdateFinish(std::move(onUpdateFinish)),
      onLoadSceneFinish(std::move(onLoadSceneFinish)) {}

void BaseUpdater::OnMessage(std::string_view msg) {
  // Calling an empty std::function throws std::bad_function_call, hence this test and the same one
  // in the methods below.
  if (onMessage) onMessage(msg);
}
void BaseUpdater::OnProgress(float progress) {
  if (onProgress) onProgress(progress);
}
void BaseUpdater::OnVersion(std::string_view ver) {
  if (onVersion) onVersion(ver);
}
void BaseUpdater::OnLoadSceneProgress(float progress) {
  if (onLoadSceneProgress) onLoadSceneProgress(progress);
}
void BaseUpdater::OnLoadSceneFinish() {
  if (onLoadSceneFinish) onLoadSceneFinish();
}
void BaseUpdater::OnUpdateFinish(bool result) {
  if (onUpdateFinish) onUpdateFinish(result);
}

}  // namespace Kavra::Core
