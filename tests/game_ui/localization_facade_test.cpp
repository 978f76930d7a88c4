// Game code's face of the localisation and the phrase tables, called from the fixture's C# over tables in
// a content package built for the test.

#include <gtest/gtest.h>

#include "bridge/class_bind_engine_objects.h"
#include "content/asset_component.h"
#include "content/asset_component_config.h"
#include "engine/stored_settings.h"
#include "engine/test_web_backend.h"
#include "engine/web_request.h"
#include "game/localization/i18n_manager.h"
#include "game/localization/i18n_text.h"
#include "game/localization/localization.h"
#include "game/localization/localization_components.h"
#include "game/localization/localized_text.h"
#include "game_ui/hot_event_world.h"
#include "localization/pack_tables.h"
#include "runtime/wrapped_object.h"
#include "ui/text.h"

namespace KavraTest {
namespace {

// Every test starts from reset localisation state and an initialised package holding the three
// tables packed below, so a test body can call game code straight away.
class LocalizationFace : public HotEventWorld {
 protected:
  LocalizationFace() : HotEventWorld(Vessa::AssetLoadMode::Local) {
    Kavra::Core::Localization::Reset();
    Framework::i18N::I18NManager::Reset();
    Kavra::Core::RegisterLocalizationComponents();
    PackTables(
        world.AppFolder() / "src", world.AppFolder() / "Content",
        {{std::string(Kavra::Core::Localization::CsvLoc), "key,zh-cn,en-us\ntitle,标题,Title\n"},
         {std::string(Framework::i18N::I18NManager::CsvLoc), "key,zh_CN\nstring,string\nKey,C\nA,甲\ngreet,{0}和{1}\n"},
         {std::string(Framework::i18N::I18NManager::CodeCsvLoc),
          "id,c,zh_CN\nint,string,string\nID,c,C\n101,x,代码一\n"}});
    Vessa::AssetComponentConfig::SetLocalBundlePath((world.AppFolder() / "Content").string());
    Vessa::AssetComponentConfig::SetHotfixPath((world.AppFolder() / "data").string());
    Vessa::AssetComponentConfig::DefaultBundlePackageName = "Main";
    // Set up and installed before Initialize, so that requests made while the package starts up
    // find the packed files on disk.
    web->ServeLocalFiles(true);
    Engine::WebRequests::SetBackend(web);
    auto task = Vessa::AssetComponent::Initialize("Main", std::nullopt);
    // Initialisation advances only as the world is stepped, so the loop drives it for at most 100
    // steps; a task that never completes ends in the exception below rather than a hang.
    for (int i = 0; i < 100 && !task.IsCompleted(); ++i) world.Step();
    if (!task.IsCompleted() || !task.Result()) throw std::runtime_error("the test package did not initialise");
  }
  // The body runs before the members and the base class are destroyed, so the static state is
  // cleared while the world and the backend still exist.
  ~LocalizationFace() override {
    Engine::WebRequests::Reset();
    Kavra::Core::Localization::Reset();
    Framework::i18N::I18NManager::Reset();
  }
  // Initialised after the base class but before the constructor body, which already uses it.
  std::shared_ptr<Engine::TestWebBackend> web = std::make_shared<Engine::TestWebBackend>();

  // The overload is chosen by name and number of arguments; the call is static, hence the null
  // target, and its result comes back as UTF-8.
  std::string Use(const char* method, std::initializer_list<Runtime::Arg> args = {}) {
    return Type("HotUpdateScripts.Ui.LocalizationUse")
        .FindMethod(method, static_cast<int>(args.size()))
        ->Invoke(nullptr, args)
        .Utf8();
  }
};

TEST_F(LocalizationFace, GameCodeReadsBothTablesAndChangesTheLanguage) {
  Engine::StoredSettings::SetString(Kavra::Core::Localization::LanguageSetting, "en-us");
  // The stored en-us makes the first read of "title" give "Title"; after the change to zh-cn the
  // same key gives "标题". An unknown key comes back as a marker naming it.
  EXPECT_EQ(Use("Framework"), "Title|zh-cn|标题|[invalid key: nope]|a,\"b\"");
  // The change made in game code also replaces the stored "en-us".
  EXPECT_EQ(Engine::StoredSettings::GetString(Kavra::Core::Localization::LanguageSetting), "zh-cn");
  // "甲" is the row of key A, "代码一" the row of the numeric id 101 in the second phrase table.
  EXPECT_EQ(Use("Phrases"), "1:|甲|代码一|zh-cn|zh-cn");
}

TEST_F(LocalizationFace, GameCodeFillsTheTextsOfAnObject) {
  Engine::SceneObject& holder = Engine::SceneObject::Create("Holder");
  auto& shown = holder.AddComponent<Engine::UI::Text>();
  auto& i18n = holder.AddComponent<Framework::i18N::I18NText>();
  i18n.text = &shown;
  auto& localized = holder.AddComponent<Kavra::Core::LocalizedText>();
  Runtime::ObjectRef face = Kavra::Core::ClassBindEngineObjects::Wrap(*domain, &holder);
  EXPECT_EQ(Use("Fill", {face}), "greet|title");
  // The row "{0}和{1}" filled with 1.5 and null leaves "1.5和".
  EXPECT_EQ(shown.GetText(), "1.5和") << "arguments of any kind as their text, null as empty";
  localized.text = nullptr;
  EXPECT_TRUE(world.Errors().empty()) << world.Errors().front();
}

}  // namespace
}  // namespace KavraTest
