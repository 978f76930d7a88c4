/*
 * Turns an application folder into an AppManifest or throws a std::runtime_error that names the
 * path at fault. ReadAppManifest parses app.json, copies the fields it finds over the struct's
 * defaults and checks the values, using StaysInside for paths and IsPlainName for the name. JSON
 * errors and refused values both go through Malformed, so their messages start with the manifest's
 * path.
 */
#include "player/app_manifest.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Player {
namespace {

std::runtime_error Malformed(const std::filesystem::path& file, const std::string& what) {
  return std::runtime_error(file.string() + ": " + what);
}

// A path of the manifest that must name something inside its folder: relative, and no ".." leading out.
bool StaysInside(const std::string& relative) {
  const std::filesystem::path path(relative);
  // A JSON string may hold a NUL, but the system's file calls would end the path there.
  if (relative.empty() || path.has_root_path() || relative.find('\0') != std::string::npos) return false;
  // Normalising works on the text alone, without the disk. "a/../b" becomes "b" and passes,
  // "a/../../b" becomes "../b" and fails, and "a/.." becomes ".", the folder itself, which is
  // refused too.
  const std::filesystem::path normal = path.lexically_normal();
  return !normal.empty() && *normal.begin() != ".." && normal != ".";
}

// The application's name names its default data folder: one plain folder name.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, count as
  // control characters and be refused.
  for (const char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

AppManifest ReadAppManifest(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw std::runtime_error("no application folder at " + folder.string());
  fs::path file = folder / "app.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("not an application folder (no app.json): " + folder.string());
  std::stringstream text;
  // An empty file leaves the text empty, which the parser then reports as invalid JSON.
  text << in.rdbuf();

  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::exception& e) {
    throw Malformed(file, std::string("not valid JSON: ") + e.what());
  }
  if (!json.is_object()) throw Malformed(file, "the manifest must be a JSON object");

  AppManifest manifest;
  manifest.folder = fs::absolute(folder, ec).lexically_normal();
  try {
    manifest.name = json.value("name", folder.filename().string());
    manifest.version = json.value("version", manifest.version);
    manifest.targetFrameRate = json.value("targetFrameRate", manifest.targetFrameRate);
    // Unlike value(), at() throws for a missing key, which makes this the one required field.
    manifest.buildScenes = json.at("buildScenes").get<std::vector<std::string>>();
    const std::string content = json.value("content", std::string("Content"));
    // This is a std::runtime_error, not a JSON exception, so it passes the handler below without a
    // second prefix.
    if (!StaysInside(content)) throw Malformed(file, "\"content\" must be a folder inside the application folder");
    manifest.contentFolder = manifest.folder / content;
    if (json.contains("settings")) manifest.settings = json.at("settings");
  } catch (const nlohmann::json::exception& e) {
    throw Malformed(file, e.what());
  }
  if (manifest.buildScenes.empty()) throw Malformed(file, "\"buildScenes\" lists no scene");
  if (!IsPlainName(manifest.name))
    throw Malformed(file, "\"name\" must be a plain folder name (it names the data folder)");
  for (const std::string& scene : manifest.buildScenes)
    if (!StaysInside(scene))
      throw Malformed(file, "the build scene " + scene + " is not inside the application folder");
  if (manifest.targetFrameRate <= 0 || manifest.targetFrameRate > 1000)
    throw Malformed(file, "\"targetFrameRate\" must be between 1 and 1000");
  if (!manifest.settings.is_object()) throw Malformed(file, "\"settings\" must be an object");
  // Later scenes may come from content packages; the start scene must be a file of the folder.
  if (!fs::is_regular_file(manifest.folder / manifest.buildScenes.front(), ec))
    throw Malformed(file, "the start scene " + manifest.buildScenes.front() + " is missing");
  return manifest;
}

}  // namespace Player
