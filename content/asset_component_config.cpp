/*
 * Resolves the two package folders on every call and puts the settings back to their defaults; a
 * folder that was set stays in force until it is replaced or the reset empties it.
 */
#include "content/asset_component_config.h"

#include "engine/application.h"

namespace Vessa {

std::string AssetComponentConfig::HotfixPath() {
  // An empty string that was set still counts as set; only a missing value falls back to the
  // engine's folder.
  return hotfixPath_ ? *hotfixPath_ : Engine::Application::WritableDataFolder();
}

void AssetComponentConfig::SetHotfixPath(std::string folder) { hotfixPath_ = std::move(folder); }

std::string AssetComponentConfig::LocalBundlePath() {
  return localBundlePath_ ? *localBundlePath_ : Engine::Application::ContentFolder();
}

void AssetComponentConfig::SetLocalBundlePath(std::string folder) { localBundlePath_ = std::move(folder); }

void AssetComponentConfig::ResetToDefaults() {
  // The field has the same name as the enum and hides it here, so the enum needs its full
  // qualification.
  AssetLoadMode = ::Vessa::AssetLoadMode::Local;
  hotfixPath_.reset();
  localBundlePath_.reset();
  BundleServerUrl = DevelopmentServerUrl;
  MaxDownLoadCount = 8;
  ReDownLoadCount = 3;
  DefaultBundlePackageName.clear();
  VersionLogPublicKey.clear();
  DownLoadStallSeconds = 30;
  DownLoadMinBytesPerSecond = 4096;
  DownLoadDeadlineSeconds = 60;
  DownLoadDeadlineBytesPerSecond = 65536;
  MaxLogBytes = int64_t{64} << 20;
}

}  // namespace Vessa
