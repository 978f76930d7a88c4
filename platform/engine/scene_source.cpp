/*
 * Reads a whole scene file into a string, resolving relative paths against the configured folder.
 */
#include "engine/scene_source.h"

#include <fstream>
#include <sstream>

namespace Engine {

std::optional<std::string> FileSceneSource::ReadScene(std::string_view path) {
  std::filesystem::path file(path);
  if (file.is_relative()) file = folder_ / file;
  std::error_code error;
  // With the error code, a failed lookup yields false instead of an exception.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

}  // namespace Engine
