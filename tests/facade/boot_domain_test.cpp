// Game code reads the domain of the latest start-up and whether its assembly loaded: its own domain once the
// boot road made it, none in a domain the boot component did not make.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/init_kavra.h"
#include "engine/scene_manager.h"
#include "facade/facade_game.h"
#include "runtime/class.h"
#include "runtime/domain.h"
#include "runtime/method.h"

namespace KavraTest {
namespace {

// Boots the game from scene files and compares what the managed Boot class reports about the
// domain with an exact line of text. BootReport takes the domain to ask, so the same managed code
// can answer from the booted domain and from another one. Each test first steps the world until
// the game has run, since the domain is read only after that, and then hot reloads: one from
// native code, the other from managed code, going on to the next start-up. WriteText creates
// missing folders and replaces the file.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// The class is looked up in the given domain because each domain loads its own copy of the
// fixture. Domain is called without an instance, as a static method.
std::string BootReport(Runtime::Domain& domain) {
  Runtime::Class* boot = domain.FindClass("HotUpdateScripts.Facade.Boot");
  if (boot == nullptr) throw std::runtime_error("the fixture has no Boot");
  return boot->FindMethod("Domain", 0)->Invoke(nullptr, {}).Utf8();
}

TEST(BootDomain, GameCodeSeesTheDomainOfTheLatestStartUp) {
  BootWorld world;
  world.PlaceEditorCopy(FixtureDll());
  WriteText(world.AppFolder() / "Scenes/Start.scene.json", R"({ "name": "Start", "objects": [
    { "name": "Boot", "components": [
        { "type": "InitKavra", "settings": { "key": "KavraTestKey0001" } },
        { "type": "Updater", "settings": { "mode": "Develop", "gameScene": "Scenes/Game.scene.json" } } ],
      "children": [ { "name": "Screen", "components": [ { "type": "UpdateScreen" } ] } ] } ] })");
  WriteText(world.AppFolder() / "Scenes/Game.scene.json",
            R"({ "name": "Game", "objects": [ { "name": "GameRoot" } ] })");
  Engine::SceneManager::Get().SetBuildScenes({"Scenes/Start.scene.json"});
  Engine::SceneManager::Get().LoadScene(0);
  ASSERT_TRUE(world.StepUntilLogged("RunGame ran")) << "the start-up never reached RunGame";

  Runtime::Domain* booted = Kavra::Core::InitKavra::Appdomain();
  ASSERT_NE(booted, nullptr);
  EXPECT_EQ(BootReport(*booted), "latest:True null:False success:True");

  // Loads the same fixture without the boot component. The domain answers differ here, but success
  // stays True: it tells of the latest start-up, not of the domain that asks.
  FacadeGame other("not-booted");
  EXPECT_EQ(BootReport(other.Domain()), "latest:False null:True success:True")
      << "the boot's answer, from another domain";

  // Only the success part of the report changes. The booted domain can still be called here
  // because no further start-up has been stepped.
  Kavra::Core::InitKavra::HotReload();
  EXPECT_EQ(BootReport(*booted), "latest:True null:False success:False")
      << "hot reload keeps the domain until the next start-up";
}

TEST(BootDomain, GameCodeHotReloadsAndTheNextStartUpLoadsTheGameAnew) {
  BootWorld world;
  world.PlaceEditorCopy(FixtureDll());
  world.PlaceStartScenes();
  Engine::SceneManager::Get().LoadScene(0);
  ASSERT_TRUE(world.StepUntilLogged("RunGame ran")) << "the start-up never reached RunGame";
  Runtime::Domain* booted = Kavra::Core::InitKavra::Appdomain();
  ASSERT_NE(booted, nullptr);

  Runtime::Class* boot = booted->FindClass("HotUpdateScripts.Facade.Boot");
  ASSERT_NE(boot, nullptr);
  // The report comes back from managed code that has just asked for the reload, so its own domain
  // must outlast the call.
  EXPECT_EQ(boot->FindMethod("Reload", 0)->Invoke(nullptr, {}).Utf8(), "latest:True null:False success:False");
  EXPECT_EQ(Engine::SceneManager::Get().ActiveScene().Name(), "Start");

  // The count includes the first start-up's line, so 2 means one further run. The limit of 600
  // frames ends the loop if that run never comes.
  for (int frame = 0; frame < 600 && world.Count("RunGame ran") < 2; ++frame) world.Step();
  EXPECT_EQ(world.Count("RunGame ran"), 2) << "the next start-up never ran the game";
  EXPECT_TRUE(Kavra::Core::InitKavra::Success());
  // The old pointer is only compared, not followed, as its domain may be gone by now.
  EXPECT_NE(Kavra::Core::InitKavra::Appdomain(), booted) << "the next start-up loads the game into a new domain";
}

}  // namespace
}  // namespace KavraTest
