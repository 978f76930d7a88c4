#pragma once
// Settings of the table tool chain, the switches of which resource kinds load from content bundles, and
// the attribute naming a row class.

#include <string>
#include <string_view>

namespace Framework::Customer {

// Paths under the project's data folder (the application folder's "Assets"), worked out on first use.
struct CustomerConfig {
  std::string GameDataPath;       // data + "/Editor/GameData/"
  std::string ExcelPath;          // GameDataPath + "ExcelData"
  std::string DynamicCsvPath;     // GameDataPath + "CsvData/DynamicCsv"
  std::string ConstCsvPath;       // GameDataPath + "CsvData/ConstCsv"
  std::string ResourcesCsvPath;   // data + "/HotUpdateResources/DynamicCsv"
  std::string ConfigPath;         // GameDataPath + "Configs/"
  std::string CsvConfigFullName;  // ConfigPath + "CsvConfig"
  std::string HotSpriptPath;      // data with its last "Assets" folder named "HotUpdateScripts" instead
  std::string GenerateCsPath;     // HotSpriptPath + "/Scripts/GenerateCs/Csv/"
  static constexpr bool GenerateCsvInResources = true;
  static constexpr int DesignWidth = 1920;
  static constexpr int DesignHeight = 1080;
  static constexpr float CanvasMatch = 0;

  static CustomerConfig For(std::string_view dataFolder);
  static const CustomerConfig& Get();
};

struct ResConfig {
  static constexpr bool LoadInBundle_Template = true;
  static constexpr bool LoadInBundle_Skeleton = true;
  static constexpr bool LoadInBundle_Sprite = true;
  static constexpr bool LoadInBundle_Config = true;
  static constexpr bool LoadInBundle_Lua = false;
  static constexpr bool LoadInBundle_Sound = false;
};

}  // namespace Framework::Customer

namespace Framework::Core {

class NameAttribute {
 public:
  explicit NameAttribute(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  // Logs Name through Log.Highlight.
  void Read() const;

 private:
  std::string name_;
};

}  // namespace Framework::Core
