/*
 * Deletes a folder's direct entries, subfolders with all their contents, from a listing taken up
 * front. Both public methods share EmptyFolder and differ only in whether the video entries
 * survive. The first failure is logged and thrown through Raise, which ends the run there.
 */
#include "content/delete_helper.h"

#include <string>
#include <system_error>
#include <vector>

#include "content/asset_log_helper.h"
#include "engine/exception.h"

namespace fs = std::filesystem;

namespace Vessa {

namespace {

[[noreturn]] void Raise(Engine::Exception error) {
  AssetLogHelper::LogError(AssetLogHelper::ExceptionText(error));
  throw error;
}

void EmptyFolder(const fs::path& srcPath, bool keepVideo) {
  std::error_code ec;
  if (!fs::is_directory(srcPath, ec))
    Raise(Engine::Exception("System.IO.DirectoryNotFoundException",
                            "Could not find a part of the path '" + srcPath.string() + "'."));
  // The listing is complete before the first deletion, because it is unspecified whether a
  // directory iterator notices entries removed during the walk.
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(srcPath, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec)
    Raise(Engine::Exception("System.IO.IOException", "Could not list '" + srcPath.string() + "': " + ec.message()));
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    // is_directory follows links, so a link to a folder is counted as a file here and only the
    // link is removed, not what it points to.
    const bool folder = entry.is_directory(ec) && !entry.is_symlink(ec);
    const bool video =
        folder ? name == "Video" || name == "DialogueVideo" : name == "Video.meta" || name == "DialogueVideo.meta";
    if (keepVideo && video) continue;
    if (folder)
      fs::remove_all(entry.path(), ec);
    else
      fs::remove(entry.path(), ec);
    if (ec)
      Raise(Engine::Exception("System.IO.IOException",
                              "Could not delete '" + entry.path().string() + "': " + ec.message()));
  }
}

}  // namespace

void DeleteHelper::DeleteDir(const fs::path& srcPath) { EmptyFolder(srcPath, false); }

void DeleteHelper::DeleteStreamingDir(const fs::path& srcPath) { EmptyFolder(srcPath, true); }

}  // namespace Vessa
