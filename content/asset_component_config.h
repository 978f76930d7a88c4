#pragma once
// Process-wide settings of the bundle manager. The update component sets them once at start-up, on the
// main thread, before any package is initialised; everything else only reads them.

#include <cstdint>
#include <optional>
#include <string>

#include "content/asset_load_mode.h"

namespace Vessa {

struct AssetComponentConfig {
  // Built-in server, used only until start-up sets the configured one.
  static constexpr const char* DevelopmentServerUrl = "http://127.0.0.1:8000/BundleData/";

  static inline ::Vessa::AssetLoadMode AssetLoadMode = ::Vessa::AssetLoadMode::Local;
  // Root of the writable package folders: the engine's writable data folder until set.
  static std::string HotfixPath();
  static void SetHotfixPath(std::string folder);
  // Root of the shipped package folders: the engine's content folder until set.
  static std::string LocalBundlePath();
  static void SetLocalBundlePath(std::string folder);

  static inline std::string BundleServerUrl = DevelopmentServerUrl;  // always ends in "/"
  static inline int32_t MaxDownLoadCount = 8;                        // downloads running at once
  static inline int32_t ReDownLoadCount = 3;                         // attempts per downloaded file
  static inline std::string DefaultBundlePackageName;                // package of operations given no package name
  // Ed25519 public key (32 raw bytes, base64 or hexadecimal) that signs the packages' version logs; empty:
  // version logs are taken unverified.
  static inline std::string VersionLogPublicKey;
  // An update transfer that receives under DownLoadMinBytesPerSecond on average over this many seconds
  // fails its attempt; 0 = never.
  static inline int32_t DownLoadStallSeconds = 30;
  static inline int32_t DownLoadMinBytesPerSecond = 4096;
  // Each transfer's overall limit: this many seconds plus its declared size at DownLoadDeadlineBytesPerSecond
  // (logs, whose size is not declared, count as MaxLogBytes long); 0 seconds = no limit.
  static inline int32_t DownLoadDeadlineSeconds = 60;
  static inline int32_t DownLoadDeadlineBytesPerSecond = 65536;
  // Longest package log accepted from the server.
  static inline int64_t MaxLogBytes = int64_t{64} << 20;

  // Back to the values above, the folders following the engine's again; for hosts that restart and tests.
  static void ResetToDefaults();

 private:
  static inline std::optional<std::string> hotfixPath_;
  static inline std::optional<std::string> localBundlePath_;
};

}  // namespace Vessa
