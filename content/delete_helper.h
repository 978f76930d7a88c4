#pragma once
// Emptying a folder for the content tools. Any error is logged with its full text through AssetLogHelper
// and raised again (Engine::Exception, System.IO.IOException or System.IO.DirectoryNotFoundException);
// entries deleted before it stay deleted.

#include <filesystem>

namespace Vessa {

struct DeleteHelper {
  // Deletes every file and folder inside srcPath; the folder itself stays.
  static void DeleteDir(const std::filesystem::path& srcPath);
  // The same, but keeps the folders "Video" and "DialogueVideo" and the files "Video.meta" and
  // "DialogueVideo.meta" directly inside srcPath (names compared exactly).
  static void DeleteStreamingDir(const std::filesystem::path& srcPath);
};

}  // namespace Vessa
