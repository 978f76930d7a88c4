/*
 * Tests how scene files become live objects and how loads replace, add or hold back scenes. SetUp
 * writes small JSON scenes to a temporary folder, registers the component types and lists three
 * scenes as build scenes; the tests then load by index, name or path. Settings go through the
 * registered reader into a Mover before the objects wake, and Mover logs wake and destroy with its
 * object's name, so the event log shows what was built and torn down. LoadScene finishes within
 * the call, LoadSceneAsync in a later Step.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/component_registry.h"
#include "engine/scene_file.h"
#include "engine/scene_manager.h"
#include "engine_fixture.h"

namespace Engine::Testing {
namespace {

// A component read from scene settings: a speed, a name and a reference to another object of the file.
class Mover : public Clonable<Mover> {
 public:
  float speed = 0;
  std::string label;
  SceneObject* target = nullptr;
  // Taken at wake time, because a look at target after the load could not tell whether it was set
  // before or after OnWake.
  bool sawTargetOnWake = false;

 protected:
  void OnWake() override {
    sawTargetOnWake = target != nullptr;
    // The kind of event comes first, so filtering by "wake" picks up Movers and passes over
    // Recorder events, which look like r.wake.
    Events().push_back("wake " + std::string(Owner().Name()));
  }
  void OnDestroyed() override { Events().push_back("destroy " + std::string(Owner().Name())); }
};

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The test's name is part of the folder name, so tests of this class do not share files. The
    // folder is removed first in case an earlier run left one behind.
    folder = std::filesystem::temp_directory_path() /
             ("kavra_scene_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Scenes");
    SceneManager::Get().SetSceneFolder(folder);
    // Has to come before the first load, since a component of an unregistered type is logged and
    // left out.
    RegisterTypes();
    // Boot refers to cam before the child with that id appears in the text, so a reference cannot
    // be resolved while the objects are still being read in order. Sleeper, the disabled Mover and
    // the Missing type stand for the inactive, disabled and unknown cases.
    Write("Scenes/Start.json", R"({
      "objects": [
        { "name": "Boot", "id": "boot", "position": [1, 2, 3], "layer": 4,
          "components": [ { "type": "Mover", "settings": { "speed": 2.5, "label": "boot", "target": "cam" } } ],
          "children": [
            { "name": "Camera", "id": "cam", "euler": [0, 90, 0], "scale": [2, 2, 2] },
            { "name": "Sleeper", "active": false,
              "components": [ { "type": "Mover", "settings": {} } ] }
          ] },
        { "name": "Hud", "components": [ { "type": "Mover", "enabled": false }, { "type": "Missing" } ] }
      ] })");
    // This scene names itself GameScene, unlike Start and Extra, which take their name from the
    // file.
    Write("Scenes/Game.json", R"({ "name": "GameScene", "objects": [ { "name": "Player",
      "components": [ { "type": "Mover", "settings": { "speed": 1 } } ] } ] })");
    Write("Scenes/Extra.json", R"({ "objects": [ { "name": "Extra" } ] })");
    Write("Scenes/Broken.json", R"({ "objects": [ { "name": 5 } ] })");
    // The order gives the build indexes 0, 1 and 2. Broken is left out, so tests reach it by path.
    SceneManager::Get().SetBuildScenes({"Scenes/Start.json", "Scenes/Game.json", "Scenes/Extra.json"});
  }
  void TearDown() override {
    EngineTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  static void RegisterTypes() {
    // Absent keys fall back to defaults, so the empty settings of Sleeper are valid. The contains
    // check is needed because reading a missing key of a const JSON object with [] is undefined
    // behaviour in this library.
    ComponentRegistry::Get().Register<Mover>("Mover",
                                             [](Mover& m, const nlohmann::json& s, const SceneReadContext& ctx) {
                                               m.speed = s.value("speed", 0.0f);
                                               m.label = s.value("label", std::string());
                                               if (s.contains("target"))
                                                 m.target = ctx.FindObject(s["target"].get<std::string>());
                                             });
    ComponentRegistry::Get().Register<Recorder>("Recorder");
  }
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // load reads it. Folders are not created here; SetUp has made Scenes.
  void Write(const std::string& path, const std::string& text) { std::ofstream(folder / path) << text; }
  static std::vector<std::string> RootNames(Scene scene) {
    std::vector<std::string> names;
    for (SceneObject* o : scene.GetRootObjects()) names.emplace_back(o->Name());
    return names;
  }

  std::filesystem::path folder;
};

TEST_F(SceneTest, LoadsHierarchyTransformsAndComponentSettingsFromJson) {
  Scene scene = SceneManager::Get().LoadScene(0);
  ASSERT_TRUE(scene.IsValid());
  EXPECT_EQ(scene.Name(), "Start");
  EXPECT_EQ(scene.Path(), "Scenes/Start.json");
  EXPECT_EQ(scene.BuildIndex(), 0);
  EXPECT_EQ(SceneManager::Get().ActiveScene(), scene);
  EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"Boot", "Hud"}));

  SceneObject* boot = SceneObject::Find("Boot");
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->Layer(), 4);
  EXPECT_EQ(boot->GetTransform().LocalPosition(), Vector3(1, 2, 3));
  Transform* camera = boot->GetTransform().Find("Camera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->LocalRotation(), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(camera->LocalScale(), Vector3(2, 2, 2));

  auto* mover = boot->GetComponent<Mover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_FLOAT_EQ(mover->speed, 2.5f);
  EXPECT_EQ(mover->label, "boot");
  EXPECT_EQ(mover->target, &camera->Owner()) << "references by file id resolve";
  EXPECT_TRUE(mover->sawTargetOnWake) << "settings are read before anything wakes";

  // Looked up through the parent transform, which also sees inactive children; SceneObject::Find
  // looks at active objects.
  SceneObject& sleeper = boot->GetTransform().Find("Sleeper")->Owner();
  EXPECT_FALSE(sleeper.ActiveSelf());
  EXPECT_EQ(EventsWith("wake"), (std::vector<std::string>{"wake Boot", "wake Hud"}))
      << "pre-order; the inactive object stays asleep, the disabled component wakes";
  EXPECT_FALSE(SceneObject::Find("Hud")->GetComponent<Mover>()->Enabled());
  EXPECT_TRUE(Logged("unknown type 'Missing'"));
  // The two are the Transform and the Mover; the unknown type adds nothing.
  EXPECT_EQ(SceneObject::Find("Hud")->ComponentCount(), 2u);
}

TEST_F(SceneTest, ByNameByPathAndFailures) {
  EXPECT_EQ(SceneManager::Get().LoadScene("Game").Name(), "GameScene");
  EXPECT_EQ(SceneManager::Get().ActiveScene().BuildIndex(), 1);
  EXPECT_EQ(SceneManager::Get().LoadScene("Scenes/Extra.json").BuildIndex(), 2);

  Scene active = SceneManager::Get().ActiveScene();
  // Three ways to fail, each with one logged error: an index past the three build scenes, an
  // unknown name, and a file that is found but has a number as an object's name.
  EXPECT_FALSE(SceneManager::Get().LoadScene(7).IsValid());
  EXPECT_FALSE(SceneManager::Get().LoadScene("Nowhere").IsValid());
  EXPECT_FALSE(SceneManager::Get().LoadScene("Scenes/Broken.json").IsValid());
  EXPECT_TRUE(Logged("\"name\" must be a string"));
  EXPECT_EQ(CountLogged(LogType::Error), 3u);
  EXPECT_EQ(SceneManager::Get().ActiveScene(), active) << "a failed load changes nothing";
  EXPECT_NE(SceneObject::Find("Extra"), nullptr);
}

TEST_F(SceneTest, SingleLoadReplacesAdditiveAddsAndKeptObjectsSurvive) {
  SceneManager& scenes = SceneManager::Get();
  Scene start = scenes.LoadScene(0);
  SceneObject& manager = SceneObject::Create("Manager");
  manager.AddComponent<Recorder>("manager");
  scenes.KeepAcrossLoads(manager.AddComponent<Recorder>("manager2"));  // a component keeps its object
  SceneObject* boot = SceneObject::Find("Boot");
  ObjectRef<SceneObject> bootRef(boot);
  Events().clear();

  Scene extra = scenes.LoadScene(2, LoadSceneMode::Additive);
  // SceneCount leaves out the scene of kept objects: Manager is kept by now, yet the count is 2
  // here and 1 after the single load.
  EXPECT_EQ(scenes.SceneCount(), 2);
  EXPECT_EQ(scenes.ActiveScene(), start) << "an additive load leaves the active scene";
  EXPECT_TRUE(bootRef);

  Scene game = scenes.LoadScene(1);
  EXPECT_EQ(scenes.SceneCount(), 1);
  EXPECT_EQ(scenes.SceneAt(0), game);
  EXPECT_EQ(scenes.ActiveScene(), game);
  EXPECT_FALSE(start.IsValid());
  EXPECT_FALSE(extra.IsValid());
  EXPECT_FALSE(bootRef);
  // Sleeper has a Mover too, but it did not wake, so it gets no destroy callback.
  EXPECT_EQ(EventsWith("destroy"), (std::vector<std::string>{"destroy Boot", "destroy Hud"}));
  EXPECT_TRUE(EventsWith("manager").empty()) << "the kept object is untouched";
  EXPECT_EQ(SceneObject::Find("Manager"), &manager);
  EXPECT_EQ(manager.GetScene(), scenes.KeptScene());
  EXPECT_EQ(RootNames(scenes.KeptScene()), (std::vector<std::string>{"Manager"}));

  // New objects go to the active scene; unloading needs another scene left.
  EXPECT_EQ(SceneObject::Create("fresh").GetScene(), game);
  // Here game is the one loaded scene, and the kept scene does not count as another, so the unload
  // is refused. Once Extra is added it works, and Extra becomes the active scene.
  EXPECT_FALSE(scenes.UnloadScene(game));
  Scene again = scenes.LoadScene(2, LoadSceneMode::Additive);
  EXPECT_TRUE(scenes.UnloadScene(game));
  EXPECT_EQ(scenes.ActiveScene(), again);
  EXPECT_EQ(SceneObject::Find("fresh"), nullptr);
}

TEST_F(SceneTest, LoadedAndUnloadedNotificationsInOrder) {
  SceneManager& scenes = SceneManager::Get();
  std::vector<std::string> seen;
  int loaded = scenes.AddLoadedListener([&](Scene s, LoadSceneMode mode) {
    seen.push_back("loaded " + s.Name() + (mode == LoadSceneMode::Additive ? " additive" : " single"));
    // Listeners see the scene built and active (for single loads).
    EXPECT_TRUE(s.IsValid());
    EXPECT_GT(s.RootCount(), 0u);
  });
  scenes.AddUnloadedListener([&](Scene s) {
    seen.push_back("unloaded " + s.Name());
    EXPECT_FALSE(s.IsLoaded());
  });
  scenes.LoadScene(0);
  scenes.LoadScene(2, LoadSceneMode::Additive);
  scenes.LoadScene(1);
  scenes.RemoveLoadedListener(loaded);
  // The loaded listener is gone by now, so this load adds just the unloaded event of GameScene. In
  // a single load the old scenes are reported before the new one, beginning with the Untitled
  // scene that exists before the first load.
  scenes.LoadScene(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"unloaded Untitled", "loaded Start single", "loaded Extra additive",
                                            "unloaded Start", "unloaded Extra", "loaded GameScene single",
                                            "unloaded GameScene"}));
}

TEST_F(SceneTest, AsyncLoadHoldsActivationAtNinetyPercent) {
  SceneManager& scenes = SceneManager::Get();
  scenes.LoadScene(0);
  auto op = scenes.LoadSceneAsync("Game");
  ASSERT_NE(op, nullptr);
  // Holds the load just before it changes the loaded scenes; the five frames below show that time
  // alone does not release it.
  op->SetAllowActivation(false);
  auto behind = scenes.LoadSceneAsync(2, LoadSceneMode::Additive);
  int completed = 0;
  op->OnCompleted([&](SceneLoadOperation& o) {
    ++completed;
    EXPECT_EQ(&o, op.get());
    EXPECT_EQ(SceneObject::Find("Player")->GetComponent<Mover>()->speed, 1.0f);
  });
  EXPECT_FLOAT_EQ(op->Progress(), 0.0f);
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_FALSE(behind->IsDone()) << "later loads wait behind a held one";
  }
  EXPECT_NE(SceneObject::Find("Boot"), nullptr) << "nothing changes before activation";
  op->SetAllowActivation(true);
  // One frame finishes both loads in the order they were asked for. Extra has to come second: the
  // single load of Game would otherwise have replaced it, and the count would be 1 instead of 2.
  Step();
  EXPECT_TRUE(op->IsDone());
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(op->GetScene(), scenes.ActiveScene());
  EXPECT_EQ(SceneObject::Find("Boot"), nullptr);
  EXPECT_TRUE(behind->IsDone());
  EXPECT_EQ(scenes.SceneCount(), 2);
  // Listening after completion runs at once.
  op->OnCompleted([&](SceneLoadOperation&) { ++completed; });
  EXPECT_EQ(completed, 2);

  // An unknown scene gives no operation, while a file with bad content is found out later: its
  // operation ends as both done and failed, so IsDone alone does not mean success.
  EXPECT_EQ(scenes.LoadSceneAsync("Nowhere"), nullptr);
  auto broken = scenes.LoadSceneAsync("Scenes/Broken.json");
  Step();
  EXPECT_TRUE(broken->IsDone());
  EXPECT_TRUE(broken->Failed());
}

TEST_F(SceneTest, AsyncObjectsStartInTheFrameTheyActivate) {
  auto op = SceneManager::Get().LoadSceneAsync("Scenes/Extra.json");
  Write("Scenes/Recorded.json", R"({ "objects": [ { "name": "R", "components": [ { "type": "Recorder" } ] } ] })");
  auto recorded = SceneManager::Get().LoadSceneAsync("Scenes/Recorded.json", LoadSceneMode::Additive);
  // One frame activates both queued loads and then runs its passes, so the new component gets a
  // full frame from start to late.
  Step();
  EXPECT_TRUE(recorded->IsDone());
  EXPECT_EQ(Events(), (std::vector<std::string>{"r.wake", "r.enable", "r.start", "r.fixed", "r.update", "r.late"}));
}

TEST_F(SceneTest, AComponentMayLoadASceneThatDestroysItselfMidFrame) {
  class Loader : public Component {
   protected:
    void OnUpdate() override {
      SceneManager::Get().LoadScene("Game");  // destroys this component's object while this call runs
      // Reads the owner after its destruction has begun, so the object has to stay in memory until
      // this callback returns.
      Events().push_back(Owner().IsBeingDestroyed() ? "loader gone" : "loader alive");
    }
  };
  SceneManager::Get().LoadScene(0);
  SceneObject::Find("Hud")->AddComponent<Loader>();
  SceneObject::Find("Hud")->AddComponent<Recorder>("hud");
  Events().clear();
  Step();
  EXPECT_EQ(EventsWith("loader"), (std::vector<std::string>{"loader gone"}));
  EXPECT_EQ(EventsWith("hud.late"), std::vector<std::string>{}) << "destroyed objects miss the rest of the frame";
  EXPECT_EQ(EventsWith("wake"), (std::vector<std::string>{"wake Player"}));
  EXPECT_EQ(SceneManager::Get().ActiveScene().Name(), "GameScene");
  Step();
}

TEST_F(SceneTest, SourcesServeScenesByPathBeforeTheFiles) {
  class MemorySource : public SceneSource {
   public:
    std::map<std::string, std::string, std::less<>> scenes;
    std::optional<std::string> ReadScene(std::string_view path) override {
      auto it = scenes.find(path);
      if (it == scenes.end()) return std::nullopt;
      return it->second;
    }
  };
  auto source = std::make_shared<MemorySource>();
  source->scenes["Scenes/Game.json"] = R"({ "objects": [ { "name": "FromBundle" } ] })";
  source->scenes["bundle/Level.json"] = R"({ "objects": [ { "name": "Level" } ] })";
  SceneManager::Get().AddSource(source);
  // The name is turned into the path Scenes/Game.json first, and the source is asked for that
  // path; its answer wins over the file on disk.
  SceneManager::Get().LoadScene("Game");
  EXPECT_NE(SceneObject::Find("FromBundle"), nullptr);
  EXPECT_EQ(SceneManager::Get().LoadScene("bundle/Level.json").Name(), "Level");
  // A scene outside the build list has the index -1.
  EXPECT_EQ(SceneManager::Get().ActiveScene().BuildIndex(), -1);
  SceneManager::Get().RemoveSource(*source);
  SceneManager::Get().LoadScene("Game");
  EXPECT_NE(SceneObject::Find("Player"), nullptr);
}

TEST_F(SceneTest, DetachedTemplatesComeFromDescriptions) {
  ObjectDescription d = ParseObject(nlohmann::json::parse(
      R"({ "name": "Bullet", "components": [ { "type": "Mover", "settings": { "speed": 9 } } ] })"));
  // Builds the described object without a scene, so its Mover does not wake; the clone below lands
  // in the active scene and does.
  std::vector<SceneObject*> built = SceneBuilder("templates").Build({d});
  ASSERT_EQ(built.size(), 1u);
  SceneObject& bullet = *built[0];
  EXPECT_FALSE(bullet.ActiveInHierarchy());
  EXPECT_TRUE(EventsWith("wake").empty());
  SceneObject& shot = SceneObject::Clone(bullet);
  EXPECT_EQ(shot.Name(), "Bullet(Clone)");
  EXPECT_EQ(EventsWith("wake"), (std::vector<std::string>{"wake Bullet(Clone)"}));
  SceneManager::Get().LoadScene(1);
  EXPECT_TRUE(Object::IsAlive(&bullet)) << "templates are in no scene, so loads leave them";
}

}  // namespace
// A scene nested deeper than the limit is refused with a clear error instead of running out of stack; one
// at the limit still reads.
TEST(SceneFile, NestingHasADepthLimit) {
  // Writes objects nested depth levels deep. nested(2) gives {"name": "Deep", "objects": [{"name":
  // "o", "children": [{"name": "o"}]}]}. The first loop opens the levels; the second closes one
  // fewer, since the innermost object has no child list and is closed on its own.
  auto nested = [](int depth) {
    std::string text = "{\"name\": \"Deep\", \"objects\": [";
    for (int i = 0; i < depth; ++i) text += std::string(i ? ", \"children\": [" : "") + "{\"name\": \"o\"";
    text += "}";
    for (int i = 1; i < depth; ++i) text += "]}";
    return text + "]}";
  };
  EXPECT_NO_THROW(Engine::ParseScene(nested(256)));
  // 257 is the first depth past the limit; 20000 checks that a text far beyond it ends in the same
  // error.
  for (int depth : {257, 20000}) {
    // Caught by hand so that the exception's type and message can be checked as well.
    try {
      Engine::ParseScene(nested(depth));
      ADD_FAILURE() << depth << " levels read";
    } catch (const Engine::Exception& e) {
      EXPECT_EQ(e.Type(), "System.FormatException");
      EXPECT_NE(e.Message().find("deeper than 256 levels"), std::string::npos) << e.Message();
    }
  }
}

}  // namespace Engine::Testing
