/*
 * Derives the tool chain's paths from one data folder by plain joining, without checking that they
 * exist. For builds a set for any folder, while Get keeps a single set for the running
 * application.
 */
#include "game/tables/customer_config.h"

#include "core/log.h"
#include "engine/application.h"

namespace Framework::Customer {

namespace {

// Only the last path segment named "Assets" becomes "HotUpdateScripts": a parent folder whose name merely
// contains the word keeps its name.
std::string ScriptsFolder(std::string_view dataFolder) {
  std::string path(dataFolder);
  constexpr std::string_view kAssets = "Assets";
  // Searches from the end: in "/p/Assets/MyAssets" the match inside "MyAssets" fails the segment
  // test, and the next one gives "/p/HotUpdateScripts/MyAssets". The test for 0 ends the loop,
  // since at - 1 would wrap round and restart the search from the end.
  for (std::size_t at = path.rfind(kAssets); at != std::string::npos;
       at = at == 0 ? std::string::npos : path.rfind(kAssets, at - 1)) {
    bool startsSegment = at == 0 || path[at - 1] == '/' || path[at - 1] == '\\';
    std::size_t end = at + kAssets.size();
    bool endsSegment = end == path.size() || path[end] == '/' || path[end] == '\\';
    if (startsSegment && endsSegment) return path.replace(at, kAssets.size(), "HotUpdateScripts");
  }
  return path;
}

}  // namespace

CustomerConfig CustomerConfig::For(std::string_view dataFolder) {
  const std::string data(dataFolder);
  CustomerConfig c;
  c.GameDataPath = data + "/Editor/GameData/";
  c.ExcelPath = c.GameDataPath + "ExcelData";
  c.DynamicCsvPath = c.GameDataPath + "CsvData/DynamicCsv";
  c.ConstCsvPath = c.GameDataPath + "CsvData/ConstCsv";
  c.ResourcesCsvPath = data + "/HotUpdateResources/DynamicCsv";
  c.ConfigPath = c.GameDataPath + "Configs/";
  c.CsvConfigFullName = c.ConfigPath + "CsvConfig";
  c.HotSpriptPath = ScriptsFolder(data);
  c.GenerateCsPath = c.HotSpriptPath + "/Scripts/GenerateCs/Csv/";
  return c;
}

const CustomerConfig& CustomerConfig::Get() {
  // The application folder is read on the first call only; a later change of it does not reach
  // this object.
  static const CustomerConfig config = For(Engine::Application::ApplicationFolder() + "/Assets");
  return config;
}

}  // namespace Framework::Customer

namespace Framework::Core {

void NameAttribute::Read() const { Kavra::Core::Log::Highlight(name_); }

}  // namespace Framework::Core
