#pragma once
// Where scene files come from. The scene manager asks its sources in turn (the ones added last first, the
// application's file folder last), so a later layer can serve scenes from content bundles by path.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // The text of the scene file at `path`, or nothing when this source does not have it.
  virtual std::optional<std::string> ReadScene(std::string_view path) = 0;
};

// Scene files on disk; relative paths are taken from `folder`.
class FileSceneSource final : public SceneSource {
 public:
  explicit FileSceneSource(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::string> ReadScene(std::string_view path) override;
  const std::filesystem::path& Folder() const { return folder_; }
  void SetFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

 private:
  std::filesystem::path folder_;
};

}  // namespace Engine
