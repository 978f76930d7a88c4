/*
 * Loads two comma-separated tables into one phrase table and answers text lookups from its zh-cn
 * phrases. The first lookup runs Init, which creates the table and reads the interface texts, then
 * InitCode, which merges the code texts into the languages Init added, so that order matters. The
 * functions share the one State behind S(). ChangeLanguage stores a language and refreshes the
 * registered texts, but the next lookup puts the current language back to zh-cn.
 */
#include "game/localization/i18n_manager.h"

#include <optional>

#include "content/asset_component.h"
#include "engine/bundle_asset.h"
#include "engine/culture.h"
#include "engine/log.h"
#include "engine/stored_settings.h"
#include "game/localization/i18n_text.h"
#include "game/localization/localization.h"
#include "game/localization/phrase_table_reader.h"

namespace Framework::i18N {

namespace {

using Kavra::Core::PhraseTable;

struct State {
  // Set before the file is read, so a load that fails still counts as loaded and later lookups do
  // not try again.
  std::optional<PhraseTable> phrases;
  std::string language;
  std::optional<std::vector<Engine::ObjectRef<I18NText>>> texts;
};

State& S() {
  static State state;
  return state;
}

void ReportError(const std::string& message) { Engine::Debug::LogError(message); }

std::string StoredOrCulture() {
  const std::string_view key = Kavra::Core::Localization::LanguageSetting;
  return Engine::StoredSettings::HasKey(key) ? Engine::StoredSettings::GetString(key) : Engine::Culture::Name();
}

// Reads one table asset of the default package and gives it back at once.
void ReadAsset(std::string_view path, const Kavra::Core::PhraseTableFormat& format) {
  try {
    auto* asset = Vessa::AssetComponent::Load<Engine::TextFile>(path);
    if (asset == nullptr) {
      Engine::Debug::LogError("Localization模块无效，因为没有获取到表格文件");
      return;
    }
    // Copied because the reader works on views into the text, which must outlive the asset
    // released on the next line.
    const std::string text(asset->Text());
    Vessa::AssetComponent::UnLoadByPath(path);
    // Needs the table to exist already; Init and InitCode both create it before they come here.
    Kavra::Core::ReadPhraseTable(text, path, format, *S().phrases, &ReportError);
  } catch (...) {
    Engine::Debug::LogCurrentException();
  }
}

const PhraseTable::Phrases* Chinese() {
  S().language = "zh-cn";  // every request is answered in zh-cn; the setting is not written
  return S().phrases->Find("zh-cn");
}

// The prefix must match the keyPrefix the table was read with: GetCodeString("7") searches for
// "code7", while the answer for a missing key still shows "7".
std::string Lookup(std::string_view key, const std::string& prefix) {
  try {
    if (!S().phrases) {
      I18NManager::Init();
      I18NManager::InitCode();
    }
    const PhraseTable::Phrases* phrases = Chinese();
    if (phrases == nullptr) return "[invalid language: zh-cn key: " + std::string(key) + "]";
    auto it = phrases->find(prefix + std::string(key));
    return it != phrases->end() ? it->second : "[invalid key: " + std::string(key) + "]";
  } catch (...) {
    Engine::Debug::LogCurrentException();
    return "[invalid key: " + std::string(key) + "]";
  }
}

}  // namespace

const std::string& I18NManager::CurrentLanguage() { return S().language; }

const PhraseTable* I18NManager::Table() { return S().phrases ? &*S().phrases : nullptr; }

std::vector<std::string> I18NManager::GetRegionNames() {
  if (!S().phrases) return {std::string()};
  return S().phrases->Languages();
}

void I18NManager::Init() {
  // Replaces an existing table, so calling Init again drops the merged code phrases until InitCode
  // runs once more.
  S().phrases.emplace();
  ChangeLanguage(StoredOrCulture());
  Kavra::Core::PhraseTableFormat format;
  format.firstDataLine = 3;
  format.underscoreToDash = true;
  ReadAsset(CsvLoc, format);
}

void I18NManager::InitCode() {
  // When called without Init, the table is empty and has no language to merge into, so each
  // language column is reported and skipped.
  if (!S().phrases) S().phrases.emplace();
  ChangeLanguage(StoredOrCulture());
  Kavra::Core::PhraseTableFormat format;
  format.firstDataLine = 3;
  format.firstLanguageColumn = 2;
  format.keyPrefix = "code";
  format.underscoreToDash = true;
  format.mergeInto = true;
  ReadAsset(CodeCsvLoc, format);
}

void I18NManager::ChangeLanguage(std::string_view lang) {
  State& s = S();
  s.language = Kavra::Core::CsvText::Lower(lang);
  Engine::StoredSettings::SetString(Kavra::Core::Localization::LanguageSetting, s.language);
  Engine::StoredSettings::Save();
  if (!s.phrases || !s.texts) return;
  // By position: a refresh may register or remove texts.
  for (size_t i = 0; i < s.texts->size();) {
    I18NText* text = (*s.texts)[i].Get();
    if (text == nullptr) {
      // The next text slides into position i, so i stays: in [a, gone, b], erasing 1 puts b at 1.
      s.texts->erase(s.texts->begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    text->SetText();
    ++i;
  }
}

void I18NManager::AddText(I18NText& lt) {
  if (!S().texts) S().texts.emplace();
  S().texts->emplace_back(&lt);
}

// Sweeps out destroyed texts as well, so the entry goes even if its reference already reads null.
void I18NManager::RemoveText(I18NText& lt) {
  if (!S().texts) return;
  std::erase_if(*S().texts,
                [&lt](const Engine::ObjectRef<I18NText>& t) { return t.Get() == &lt || t.Get() == nullptr; });
}

size_t I18NManager::TextCount() { return S().texts ? S().texts->size() : 0; }

std::string I18NManager::GetString(std::string_view key) { return Lookup(key, ""); }

std::string I18NManager::GetCodeString(std::string_view key) { return Lookup(key, "code"); }

void I18NManager::Reset() { S() = State(); }

}  // namespace Framework::i18N
