#pragma once
// I18NManager: the game's own interface-text tables (namespace Framework::i18N). Two comma-separated tables of
// the default content package, the interface texts and the code texts, are read into one phrase map per
// language on the first request; every request is answered in "zh-cn". All static; main thread only.
//
//   tables      "Assets/HotUpdateResources/DynamicCsv/LanguageUI.csv" (key column 0, languages from column 1)
//               and "…/T41_CodeKey.csv" (key column 0 stored as "code" + key, column 1 not read, languages
//               from column 2, each merged into the interface table's language). Both have three header
//               lines, of which line 0 names the languages: lower-cased, "_" → "-". Loaded with
//               AssetComponent::Load and released with UnLoadByPath; a missing one logs
//               "Localization模块无效，因为没有获取到表格文件" to the engine's log. Read once per process.
//   language    shares the stored setting "Kavra.Core.Localization.language" with Localization; every
//               ChangeLanguage writes it. GetString sets the current language to "zh-cn" without writing it.
//   GetString   the "zh-cn" text of the key; "[invalid language: zh-cn key: " + key + "]" when the table has
//               no zh-cn, "[invalid key: " + key + "]" when the key is missing. GetCodeString looks up
//               "code" + key (the answer for a missing key shows the bare key). Neither throws.
//
// A damaged table is logged to the engine's log and read as far as it is sound (phrase_table_reader.h).

#include <string>
#include <string_view>
#include <vector>

#include "game/localization/csv_text.h"
#include "game/localization/phrase_table.h"

namespace Framework::i18N {

class I18NText;

class I18NManager {
 public:
  I18NManager() = delete;

  static constexpr std::string_view CsvLoc = "Assets/HotUpdateResources/DynamicCsv/LanguageUI.csv";
  static constexpr std::string_view CodeCsvLoc = "Assets/HotUpdateResources/DynamicCsv/T41_CodeKey.csv";

  static const std::string& CurrentLanguage();
  // The table's language codes in load order; one empty text before the table exists.
  static std::vector<std::string> GetRegionNames();
  static void Init();
  static void InitCode();
  // Sets and stores the language; refreshes the registered texts, dropping destroyed ones.
  static void ChangeLanguage(std::string_view lang);
  static void AddText(I18NText& lt);
  static void RemoveText(I18NText& lt);
  static std::string GetString(std::string_view key);
  static std::string GetCodeString(std::string_view key);
  static std::string _getExactValue(std::string_view cell) { return Kavra::Core::CsvText::ExactValue(cell); }

  // The table; null before the first load.
  static const Kavra::Core::PhraseTable* Table();
  // Registered texts (destroyed ones included until a language change drops them).
  static size_t TextCount();
  // Back to the start of the process.
  static void Reset();
};

}  // namespace Framework::i18N
