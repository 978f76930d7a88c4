#pragma once
// Localization: the framework's phrase table (language, key, text), read from one comma-separated text asset
// of the default content package on the first request, the chosen language kept in the stored settings,
// and the LocalizedText components refreshed when it changes. All static; main thread only.
//
//   table      "Assets/HotUpdateResources/TextAsset/Localization.csv" through AssetMgr::Load: line 0 the
//              header (cell 0 unused, cells 1… language codes, lower-cased), then one phrase per line (cell 0
//              the key); cells as game/localization/csv_text.h splits them. Read once per process, also
//              when it fails; a missing asset logs "Localization模块无效，因为没有获取到表格文件".
//   language   lower case; every change writes the stored setting "Kavra.Core.Localization.language" (and
//              saves it). Init starts from that setting, else the device culture's name.
//   GetString  the phrase in the current language. A language the table lacks is replaced by the first
//              table language sharing its part before "-" (zh-tw → zh-…), else by "zh-cn", with the log line
//              "不存在语言" + language + "，自动替换为" + replacement; when the language is "zh-cn" itself (or
//              the replacement is missing too) the answer is "[invalid language: " + language + "]". A
//              missing key answers "[invalid key: " + key + "]". It never throws.
//
// A damaged table (short lines, a key or language given twice, no header) is logged through Log::PrintError
// and read as far as it is sound (game/localization/phrase_table_reader.h).

#include <string>
#include <string_view>

#include "game/localization/csv_text.h"
#include "game/localization/phrase_table.h"

namespace Kavra::Core {

class LocalizedText;

class Localization {
 public:
  Localization() = delete;

  static constexpr std::string_view CsvLoc = "Assets/HotUpdateResources/TextAsset/Localization.csv";
  static constexpr std::string_view LanguageSetting = "Kavra.Core.Localization.language";

  static const std::string& CurrentLanguage();
  // Creates the table (from here on it counts as loaded) and reads it.
  static void Init();
  // The current language becomes `lang` (lower case, stored); once the table exists, every registered
  // text refreshes (each shows its phrase 100 ms later).
  static void ChangeLanguage(std::string_view lang);
  static std::string GetString(std::string_view key);
  // Registers a text for the refreshes; there is no removal (destroyed texts are passed over).
  static void AddText(LocalizedText& lt);
  static std::string _getExactValue(std::string_view cell) { return CsvText::ExactValue(cell); }

  // The table; null before the first load.
  static const PhraseTable* Table();
  // Back to the start of the process: no table, no language, no texts.
  static void Reset();
};

}  // namespace Kavra::Core
