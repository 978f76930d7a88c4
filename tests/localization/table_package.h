#pragma once
// The localisation tests' ground: the bundle manager's fixture with a main package built by the content
// builder from tables written per test, the localisation state reset around each case, and the log read
// back.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/bundle_manager_fixture.h"
#include "engine/application.h"
#include "engine/culture.h"
#include "engine/stored_settings.h"
#include "game/localization/i18n_manager.h"
#include "game/localization/localization.h"
#include "localization/pack_tables.h"

namespace content_test {

class TablePackage : public BundleManagerTest {
 protected:
  void SetUp() override {
    BundleManagerTest::SetUp();
    Vessa::AssetComponentConfig::AssetLoadMode = Vessa::AssetLoadMode::Local;
    Kavra::Core::Localization::Reset();
    Framework::i18N::I18NManager::Reset();
    Engine::Application::SetWritableDataFolder((folder.Path() / "data").string());
    Engine::StoredSettings::Unload();
    Engine::StoredSettings::DeleteAll();
  }
  void TearDown() override {
    Kavra::Core::Localization::Reset();
    Framework::i18N::I18NManager::Reset();
    Engine::StoredSettings::DeleteAll();
    BundleManagerTest::TearDown();
  }

  // Packs these tables (path → text) into the main package and initialises it.
  void Ship(const std::map<std::string, std::string>& tables) {
    KavraTest::PackTables(folder.Path() / "src", folder.Path() / "shipped", tables);
    ASSERT_TRUE(Initialize("Main"));
  }
  void ShipLocalization(const std::string& text) { Ship({{std::string(Kavra::Core::Localization::CsvLoc), text}}); }

  static std::string StoredLanguage() {
    return Engine::StoredSettings::GetString(Kavra::Core::Localization::LanguageSetting, "(none)");
  }
  static void StoreLanguage(const std::string& language) {
    Engine::StoredSettings::SetString(Kavra::Core::Localization::LanguageSetting, language);
  }
  int Count(const std::string& fragment) const { return static_cast<int>(CountLogged(fragment)); }
};

}  // namespace content_test
