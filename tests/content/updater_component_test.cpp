// The update component in its scene: settings given to the bundle manager at wake-up, the delayed start,
// a second component that removes itself, and the error log written at quit.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/asset_component_config.h"
#include "content/bundle_manager_fixture.h"
#include "content/message_box.h"
#include "content/updater.h"
#include "engine/application.h"
#include "game/debug/battle_error_record.h"
#include "game/debug/battle_out_put.h"

namespace content_test {
namespace {

using Kavra::Core::MessageBox;
using Kavra::Core::Updater;
using Vessa::AssetComponentConfig;
using Vessa::AssetLoadMode;

class UpdaterComponent : public BundleManagerTest {
 protected:
  void SetUp() override {
    BundleManagerTest::SetUp();
    Updater::SetDefaults({});
    APIs::BattleOutPut::ResetErrorLog();
  }
  void TearDown() override {
    Updater::SetDefaults({});
    MessageBox::Dispose();
    BundleManagerTest::TearDown();
  }
  static Updater& Add(const std::string& baseURL, AssetLoadMode mode = AssetLoadMode::Local,
                      const std::string& package = "Main") {
    Engine::SceneObject& object = Engine::SceneObject::Create("Boot");
    object.SetActive(false);
    Updater& updater = object.AddComponent<Updater>();
    updater.baseURL = baseURL;
    updater.mode = mode;
    updater.mainPackageName = package;
    updater.gameScene = "";
    object.SetActive(true);  // wakes
    return updater;
  }
};

TEST_F(UpdaterComponent, WakeUpConfiguresTheBundleManagerWithASlashEndedServer) {
  struct Case {
    const char* given;
    const char* stored;
  };
  for (const Case& c : {Case{"http://127.0.0.1:9000/DLC", "http://127.0.0.1:9000/DLC/"},
                        Case{"http://127.0.0.1:9000/DLC/", "http://127.0.0.1:9000/DLC/"}}) {
    SCOPED_TRACE(c.given);
    Engine::EngineState::Reset();
    Updater& updater = Add(c.given, AssetLoadMode::Local, "Pkg");
    EXPECT_EQ(updater.baseURL, c.stored);
    EXPECT_EQ(AssetComponentConfig::BundleServerUrl, c.stored);
    EXPECT_EQ(AssetComponentConfig::AssetLoadMode, AssetLoadMode::Local);
    EXPECT_EQ(AssetComponentConfig::DefaultBundlePackageName, "Pkg");
    EXPECT_EQ(Updater::Instance(), &updater);
  }
}

TEST_F(UpdaterComponent, TheHostsServerAndModeWinOverTheScenes) {
  Updater::SetDefaults({std::nullopt, std::nullopt, AssetLoadMode::Build, std::string("http://127.0.0.1:1234")});
  Updater& updater = Add("http://scene.example/DLC/", AssetLoadMode::Develop);
  EXPECT_EQ(updater.baseURL, "http://127.0.0.1:1234/");
  EXPECT_EQ(AssetComponentConfig::BundleServerUrl, "http://127.0.0.1:1234/");
  EXPECT_EQ(AssetComponentConfig::AssetLoadMode, AssetLoadMode::Build);
}

TEST_F(UpdaterComponent, StartsTheUpdateATenthOfASecondAfterWakingUp) {
  Add("http://127.0.0.1:9000/DLC/", AssetLoadMode::Develop);
  for (int i = 0; i < 4; ++i) Frame(0.02f);  // 0.08 s
  EXPECT_FALSE(Logged("开始热更"));
  for (int i = 0; i < 2; ++i) Frame(0.02f);
  EXPECT_TRUE(Logged("开始热更"));
}

TEST_F(UpdaterComponent, ASecondUpdaterDestroysItselfAndChangesNoSetting) {
  Updater& first = Add("http://127.0.0.1:9000/DLC/", AssetLoadMode::Local, "Main");
  auto box = MessageBox::Show("提示", "", "", "");
  Engine::SceneObject& second = Engine::SceneObject::Create("Boot2");
  second.SetActive(false);
  Updater& other = second.AddComponent<Updater>();
  other.baseURL = "http://other/";
  other.mode = AssetLoadMode::Build;
  other.mainPackageName = "Other";
  Engine::ObjectRef<Engine::SceneObject> secondRef(second);
  second.SetActive(true);
  EXPECT_FALSE(secondRef) << "destroyed in the same frame, at once";
  EXPECT_EQ(Updater::Instance(), &first);
  EXPECT_EQ(AssetComponentConfig::BundleServerUrl, "http://127.0.0.1:9000/DLC/");
  EXPECT_EQ(AssetComponentConfig::AssetLoadMode, AssetLoadMode::Local);
  EXPECT_EQ(AssetComponentConfig::DefaultBundlePackageName, "Main");
  EXPECT_EQ(MessageBox::Showed().size(), 1u) << "the first one's dialogs stay";
  Engine::Object::DestroyNow(&first.Owner());
  EXPECT_TRUE(MessageBox::Showed().empty()) << "the update component takes every dialog with it";
  EXPECT_EQ(box->sceneObject(), nullptr);
}

TEST_F(UpdaterComponent, QuitWritesTheErrorLog) {
  const auto data = folder.Path() / "data";
  std::filesystem::create_directories(data);
  Engine::Application::SetWritableDataFolder(data.string());
  Add("http://127.0.0.1:9000/DLC/", AssetLoadMode::Develop);
  APIs::InstallBattleErrorRecord();
  APIs::BattleOutPut::ErrorAndRecord("first");
  APIs::BattleOutPut::ErrorAndRecord("second");
  Engine::FrameLoop::Get().Quit();
  std::ifstream in(data / "LogRecord.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "first\nsecond\n");
}

}  // namespace
}  // namespace content_test
