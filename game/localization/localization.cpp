/*
 * Loads the framework's phrase table on the first lookup and answers from the current language,
 * switching to a related language or zh-cn when the table lacks it. Init creates the table,
 * chooses the starting language and then reads the file; GetString calls it when no table exists.
 * ChangeLanguage stores the choice and asks the registered texts to refresh. These steps share the
 * one State behind S().
 */
#include "game/localization/localization.h"

#include <optional>
#include <vector>

#include "content/asset_component_config.h"
#include "content/asset_mgr.h"
#include "core/log.h"
#include "engine/bundle_asset.h"
#include "engine/culture.h"
#include "engine/log.h"
#include "engine/stored_settings.h"
#include "game/localization/localized_text.h"
#include "game/localization/phrase_table_reader.h"

namespace Kavra::Core {

namespace {

struct State {
  // Presence means that loading was attempted, not that it succeeded; after a failure the table
  // may be empty and is not read again by lookups.
  std::optional<PhraseTable> phrases;
  std::string language;
  std::optional<std::vector<Engine::ObjectRef<LocalizedText>>> texts;
};

State& S() {
  static State state;
  return state;
}

void ReadTable(PhraseTable& table) {
  auto* asset =
      AssetMgr::Load<Engine::TextFile>(Localization::CsvLoc, Vessa::AssetComponentConfig::DefaultBundlePackageName);
  if (asset == nullptr) {
    Log::PrintError("Localization模块无效，因为没有获取到表格文件");
    return;
  }
  ReadPhraseTable(asset->Text(), Localization::CsvLoc, PhraseTableFormat{}, table,
                  [](const std::string& message) { Log::PrintError(message); });
}

}  // namespace

const std::string& Localization::CurrentLanguage() { return S().language; }

const PhraseTable* Localization::Table() { return S().phrases ? &*S().phrases : nullptr; }

void Localization::Init() {
  S().phrases.emplace();
  // Runs while the table is still empty. The refresh it triggers only schedules the texts, which
  // look up their phrases later.
  ChangeLanguage(Engine::StoredSettings::HasKey(LanguageSetting) ? Engine::StoredSettings::GetString(LanguageSetting)
                                                                 : Engine::Culture::Name());
  try {
    ReadTable(*S().phrases);
  } catch (...) {
    // A load that fails (an asset of another type, a damaged bundle) leaves the table as far as it got.
    Engine::Debug::LogCurrentException();
  }
}

void Localization::ChangeLanguage(std::string_view lang) {
  State& s = S();
  s.language = CsvText::Lower(lang);
  Engine::StoredSettings::SetString(LanguageSetting, s.language);
  Engine::StoredSettings::Save();
  if (!s.phrases || !s.texts) return;
  // Iterates in place, which relies on SetText only scheduling work: a text registered during this
  // loop could reallocate the vector and invalidate the iteration.
  for (const Engine::ObjectRef<LocalizedText>& text : *s.texts)
    if (LocalizedText* alive = text.Get()) alive->SetText();
}

std::string Localization::GetString(std::string_view key) {
  State& s = S();
  try {
    if (!s.phrases) Init();
    if (s.phrases->Find(s.language) == nullptr) {
      // Both "zh-tw" and a bare "zh" give the prefix "zh-", because find returns npos without a
      // dash and substr then takes the whole code. The dash keeps a longer code that merely begins
      // with the same letters from matching.
      const std::string prefix = s.language.substr(0, s.language.find('-')) + "-";
      std::string candidate;
      for (const std::string& language : s.phrases->Languages())
        if (language.starts_with(prefix)) {
          candidate = language;
          break;
        }
      if (candidate.empty()) {
        // zh-cn is the last resort, so it cannot stand in for itself.
        if (s.language == "zh-cn") return "[invalid language: " + s.language + "]";
        candidate = "zh-cn";
      }
      Log::PrintError("不存在语言" + s.language + "，自动替换为" + candidate);
      // Overwrites the stored setting with the replacement, so later lookups find that language
      // directly if the table has it.
      ChangeLanguage(candidate);
    }
    // Searched again because the language may just have changed; zh-cn is chosen above without
    // checking that the table has it.
    const PhraseTable::Phrases* phrases = s.phrases->Find(s.language);
    if (phrases == nullptr) return "[invalid language: " + s.language + "]";
    auto it = phrases->find(std::string(key));
    return it != phrases->end() ? it->second : "[invalid key: " + std::string(key) + "]";
  } catch (...) {
    Engine::Debug::LogCurrentException();
    return "[invalid key: " + std::string(key) + "]";
  }
}

void Localization::AddText(LocalizedText& lt) {
  if (!S().texts) S().texts.emplace();
  S().texts->emplace_back(&lt);
}

void Localization::Reset() { S() = State(); }

}  // namespace Kavra::Core
