// Behaviour game code relies on: life-cycle entries registered with a MethodInfo run that very method; the
// engine's hierarchy, pause, focus and canvas messages reach a bound class; the tools take managed wrappers;
// a bound class whose Awake fails is logged with its managed stack trace.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/hot_component_adapter.h"
#include "bridge/init_kavra.h"
#include "core/life_cycle.h"
#include "core/tools.h"
#include "engine/application.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "facade/facade_game.h"
#include "runtime/gc_handle.h"
#include "ui/canvas.h"
#include "ui/ui_registration.h"

namespace KavraTest {
namespace {

using Adaptor = Kavra::Core::HotComponentAdapter::Adaptor;
using Runtime::Arg;

// Runs managed fixture classes in a test world and compares the event text they leave in a static
// Events field with an exact string. The first two tests start the life-cycle manager, cause
// something natively, such as a step or a new parent, and read the text through TakeEvents. That
// also empties it, so an expectation covers just what happened since the last read. The third test
// hands managed objects and native components to Tools and compares object identity. The last one
// does without the fixture class: it boots from scene files on disk and searches the log.
class Behaviour : public ::testing::Test {
 protected:
  // A scene object hosting a new fixture Listener, woken.
  Engine::SceneObject& Listening(const char* name, Engine::SceneObject* parent = nullptr) {
    // The parent is set before the adaptor is added, so the new object has no Listener yet that
    // could record its own move under the parent.
    Engine::SceneObject& object = Engine::SceneObject::Create(name);
    if (parent != nullptr) object.GetTransform().SetParent(&parent->GetTransform());
    Adaptor& adaptor = object.AddComponent<Adaptor>();
    // The managed object is bound before WakeUp, so the adaptor already has its instance when it
    // wakes.
    adaptor.BindHot(&game.Domain(), game.Type("Listener").Instantiate());
    adaptor.WakeUp();
    return object;
  }
  // Copies the text out before writing the empty string. Without the reset, the next expectation
  // would also see the events already checked.
  std::string TakeEvents(const char* type) {
    std::string events = game.StaticText(type, "Events");
    game.Type(type).FindField("Events")->Set(nullptr, Arg(""));
    return events;
  }

  // The world is declared before the game, so it is built first and destroyed last; the game's
  // domain lives wholly within it.
  BootWorld world;
  FacadeGame game{"behaviour"};
};

TEST_F(Behaviour, AnEntryRegisteredWithAMethodInfoRunsThatVeryMethod) {
  // The manager is initialised before managed code registers with it. A single step then has to
  // run all five entries, and the expected text fixes their order as well.
  Kavra::Core::LifeCycleMgr::Initialize();
  game.Call("Registrations", "Register");
  world.Step();
  EXPECT_EQ(TakeEvents("Registered"),
            "Registered.Plain;"        // the base class's method, though the class hides it
            "DerivedRegistered.Tick;"  // a virtual one runs the override, as reflection does
            "DerivedRegistered.Plain;"
            "DerivedRegistered.Counted;"  // its result is dropped
            "Registrations.Elsewhere;");  // a static method of another class
}

TEST_F(Behaviour, HierarchyPauseFocusAndCanvasMessagesReachABoundClass) {
  Kavra::Core::LifeCycleMgr::Initialize();
  // Builds two roots, Left and Right, with Child under Left and Grandchild under Child. The
  // Listeners write to one shared text, so it shows the order across objects, not just what each
  // one received.
  Engine::SceneObject& left = Listening("Left");
  Engine::SceneObject& right = Listening("Right");
  Engine::SceneObject& child = Listening("Child", &left);
  Listening("Grandchild", &child);
  world.Step();
  // Drops whatever building the tree and the first step recorded, so that the next read starts
  // with the move.
  TakeEvents("Listener");

  // Moving Child also tells Grandchild: both get "before", then both get "after", and last the old
  // parent and the new one report changed children.
  child.GetTransform().SetParent(&right.GetTransform());
  EXPECT_EQ(TakeEvents("Listener"),
            "Child.before;Grandchild.before;Child.after;Grandchild.after;Left.children;Right.children;");
  child.GetTransform().SetParent(&right.GetTransform());
  EXPECT_EQ(TakeEvents("Listener"), "") << "the same parent again is no change";

  Engine::Application::SetPaused(true);
  // The repeated call must add nothing. Five calls make four changes of state, and with four
  // Listeners that gives the sixteen events expected below.
  Engine::Application::SetPaused(true);
  Engine::Application::SetFocused(false);
  Engine::Application::SetFocused(true);
  Engine::Application::SetPaused(false);
  EXPECT_EQ(TakeEvents("Listener"),
            "Left.pause:True;Right.pause:True;Child.pause:True;Grandchild.pause:True;"
            "Left.focus:False;Right.focus:False;Child.focus:False;Grandchild.focus:False;"
            "Left.focus:True;Right.focus:True;Child.focus:True;Grandchild.focus:True;"
            "Left.pause:False;Right.pause:False;Child.pause:False;Grandchild.pause:False;");

  // Under a canvas and out again: the canvas above changes; between two objects under one canvas it does not.
  Engine::UI::RegisterUiComponents();
  // Created directly and not through Listening, so the canvas object has no Listener. That is why
  // the text below has Right.children for the old parent but no entry for the new one.
  Engine::SceneObject& canvas = Engine::SceneObject::Create("Canvas");
  auto& canvasComponent = canvas.AddComponent<Engine::UI::Canvas>();
  child.GetTransform().SetParent(&canvas.GetTransform());
  EXPECT_EQ(
      TakeEvents("Listener"),
      "Child.before;Grandchild.before;Child.after;Grandchild.after;Right.children;Child.canvas;Grandchild.canvas;");
  // Set-up for the next move: Left goes under the same canvas, and the events of that are thrown
  // away.
  left.GetTransform().SetParent(&canvas.GetTransform());
  TakeEvents("Listener");
  // Child's canvas is the same before and after this move, so no canvas event may appear. Its old
  // parent is the canvas object, which records nothing, leaving Left.children alone at the end.
  child.GetTransform().SetParent(&left.GetTransform());
  EXPECT_EQ(TakeEvents("Listener"), "Child.before;Grandchild.before;Child.after;Grandchild.after;Left.children;");
  // Switching the canvas off and on changes the canvas of everything below it.
  canvasComponent.SetEnabled(false);
  // Both switches are read together: each gives Left, Child and Grandchild one event, from the top
  // down. Right is absent because it is not below the canvas.
  canvasComponent.SetEnabled(true);
  EXPECT_EQ(TakeEvents("Listener"),
            "Left.canvas;Child.canvas;Grandchild.canvas;Left.canvas;Child.canvas;Grandchild.canvas;");
}

TEST_F(Behaviour, TheToolsTakeManagedWrappers) {
  using Kavra::Core::Tools;
  // A strong handle keeps the managed object alive while later calls run in the domain; Target
  // gives the object back when it is needed.
  Runtime::GcHandle made = Runtime::GcHandle::Strong(game.Call("Wrappers", "NewObject", {"Made"}));
  Engine::SceneObject* found = Tools::GetSceneObject(made.Target());
  ASSERT_NE(found, nullptr) << "a scene object's wrapper gives the scene object";
  EXPECT_EQ(found->Name(), "Made");
  Runtime::GcHandle transform = Runtime::GcHandle::Strong(game.Call("Wrappers", "TransformOf", {Arg(made)}));
  EXPECT_EQ(Tools::GetSceneObject(transform.Target()), found) << "a component's wrapper gives its owner";

  // Two hosted components of one class on one object are two values.
  Engine::SceneObject& host = Engine::SceneObject::Create("Host");
  Runtime::Class& hosted = game.Type("Hosted");
  Adaptor& first = host.AddComponent<Adaptor>();
  first.BindHot(&game.Domain(), hosted.Instantiate());
  Adaptor& second = host.AddComponent<Adaptor>();
  second.BindHot(&game.Domain(), hosted.Instantiate());
  // Both adaptors host the same class on the same object, so a lookup by class alone would return
  // the first one's instance for the second too. The loop asks for each by its managed object and
  // by its native component.
  for (Adaptor* adaptor : {&first, &second}) {
    Tools::SceneValue byWrapper = Tools::GetInstanceFromSceneObject(hosted, adaptor->HotInstance());
    EXPECT_EQ(byWrapper.managed.Target(), adaptor->HotInstance()) << "the managed object itself";
    Tools::SceneValue byComponent = Tools::GetInstanceFromSceneObject(hosted, static_cast<Engine::Object*>(adaptor));
    EXPECT_EQ(byComponent.managed.Target(), adaptor->HotInstance()) << "the adaptor's own object, not the first";
  }
  Tools::SceneValue byObject = Tools::GetInstanceFromSceneObject(hosted, static_cast<Engine::Object*>(&host));
  EXPECT_EQ(byObject.managed.Target(), first.HotInstance()) << "a scene object gives its first match";
  Runtime::Class* sceneObjectType = game.Domain().FindClass("Engine.SceneObject");
  ASSERT_NE(sceneObjectType, nullptr);
  // Here the requested type is the wrapper's own class, so the result must be the very object
  // passed in.
  Tools::SceneValue wrapperItself = Tools::GetInstanceFromSceneObject(*sceneObjectType, made.Target());
  EXPECT_EQ(wrapperItself.managed.Target(), made.Target());
}

// The folders are made first because an output stream does not create them. The stream is a
// temporary, so the file is flushed and closed before the function returns.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(BindingFailure, AFailingAwakeIsLoggedWithItsManagedStackTrace) {
  BootWorld world;
  // The symbols are passed along with the assembly, matching the usePdb setting in the start
  // scene.
  world.PlaceEditorCopy(FixtureDll(), &FixtureSymbols());
  WriteText(world.AppFolder() / "Scenes/Start.scene.json", R"({ "name": "Start", "objects": [
    { "name": "Boot", "components": [
        { "type": "InitKavra", "settings": { "key": "KavraTestKey0001", "usePdb": true } },
        { "type": "Updater", "settings": { "mode": "Develop", "gameScene": "Scenes/Game.scene.json" } } ],
      "children": [ { "name": "Screen", "components": [ { "type": "UpdateScreen" } ] } ] } ] })");
  WriteText(world.AppFolder() / "Scenes/Game.scene.json", R"({ "name": "Game", "objects": [
    { "name": "Faulty", "components": [ { "type": "Kavra.Core.ClassBind", "settings": { "scriptsToBind": [
        { "classNamespace": "HotUpdateScripts.Facade", "className": "ThrowingAwake" } ] } } ] } ] })");
  // Only the start scene is in the build list, at index 0. The game scene is named by path in the
  // Updater's settings, so that path and the file written above must agree.
  Engine::SceneManager::Get().SetBuildScenes({"Scenes/Start.scene.json"});
  Engine::SceneManager::Get().LoadScene(0);
  ASSERT_TRUE(world.StepUntilLogged("RunGame ran")) << "the start-up never reached RunGame";
  // Steps a few frames past the RunGame line before reading the log, so that the game scene's
  // binding has time to fail and be logged.
  for (int frame = 0; frame < 5; ++frame) world.Step();
  std::string report;
  // Keeps only lines containing "awake failed". A stack trace logged as a separate text without
  // those words would not count, and with no such line the report stays empty and both checks
  // fail.
  for (const std::string& line : world.Log().Texts())
    if (line.find("awake failed") != std::string::npos) report += line + "\n";
  EXPECT_NE(report.find("自动绑定"), std::string::npos) << report;
  EXPECT_NE(report.find("at HotUpdateScripts.Facade.ThrowingAwake.Awake ()"), std::string::npos)
      << "no managed stack trace in:\n"
      << report;
}

}  // namespace
}  // namespace KavraTest
