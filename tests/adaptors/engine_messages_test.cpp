// The engine messages reach the managed component's methods of the same names, each looked up once.

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "adaptors/adaptor_fixture.h"
#include "bridge/engine_messages.h"
#include "bridge/hot_component_adapter.h"
#include "engine/component_registry.h"
#include "engine/exception.h"

namespace Kavra::Adaptors::Testing {
namespace {

using Core::EngineMessage;
using Core::EngineMessageArg;
using Core::HotComponentAdapter;
using Adaptor = HotComponentAdapter::Adaptor;
using MessagesTest = AdaptorTest;

// The engine has no camera or animator: these stand in for them by their registered names.
struct Camera : Engine::Component {};
struct Animator : Engine::Component {};

// Each table entry must sit at the index equal to its enum value, since the index is cast to the
// enum. One letter too many or too few must find nothing, which rules out prefix matching at
// either end; the list below adds near misses in case, suffix and length.
TEST(EngineMessageNames, EachNameFindsItsMessageAndNoOtherNameFindsOne) {
  for (std::size_t i = 0; i < Core::kEngineMessageCount; ++i) {
    const std::string name(Core::EngineMessages()[i].name);
    EXPECT_EQ(Core::FindEngineMessage(name), static_cast<EngineMessage>(i)) << name;
    EXPECT_EQ(Core::FindEngineMessage(name + "x"), std::nullopt) << name;
    EXPECT_EQ(Core::FindEngineMessage(name.substr(0, name.size() - 1)), std::nullopt) << name;
  }
  for (const char* other : {"", "O", "On", "OnX", "Update", "OnDrag", "onGUI", "OnGUI2D", "OnTriggerEnter3D"})
    EXPECT_EQ(Core::FindEngineMessage(other), std::nullopt) << other;
}

TEST_F(MessagesTest, EveryMessageReachesTheMethodOfItsNameWithItsArguments) {
  Engine::SceneObject& other = Engine::SceneObject::Create("Other");
  Engine::SceneObject& object = Engine::SceneObject::Create("Receiver");
  // Host binds and wakes the adaptor; the Frame after it takes away the lines of waking and of the
  // first frame, so each message below is compared with a trace of its own.
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.AllMessages");
  Frame();

  int delivered = 0;
  for (const Core::EngineMessageInfo& info : Core::EngineMessages()) {
    // These three are left out here and from the count of 53; they are checked at the end through
    // SetEnabled and DestroyNow.
    if (info.name == "OnEnable" || info.name == "OnDisable" || info.name == "OnDestroy") continue;  // engine callbacks
    SCOPED_TRACE(std::string(info.name));
    std::vector<std::any> args;
    // Builds the line the managed method should record: its name, then each argument after a
    // space. A message with one Int parameter therefore expects its name followed by " 7".
    std::string expected(info.name);
    for (int i = 0; i < info.paramCount; ++i) {
      switch (info.args[i]) {
        case EngineMessageArg::Bool: args.emplace_back(true), expected += " true"; break;
        case EngineMessageArg::Int: args.emplace_back(int32_t{7}), expected += " 7"; break;
        case EngineMessageArg::Float: args.emplace_back(2.5f), expected += " 2.5"; break;
        // An empty std::any stands for a null array, so the managed side prints "null".
        case EngineMessageArg::FloatArray: args.emplace_back(), expected += " null"; break;
        case EngineMessageArg::Object: args.emplace_back(&other), expected += " scene:Other"; break;
        case EngineMessageArg::None: break;
      }
    }
    // By name, as the engine delivers: the SendMessage family for up to one argument.
    bool handled = args.size() <= 1
                       ? (args.empty() ? object.SendMessage(info.name) : object.SendMessage(info.name, args[0]))
                       : adaptor.ReceiveMessage(info.name, args);
    EXPECT_TRUE(handled);
    // Comparing the whole trace also shows that the message reached no second method.
    EXPECT_EQ(Take(), Lines{expected});
    ++delivered;
  }
  // Guards against the table shrinking or the loop skipping entries unnoticed. Equal numbers of
  // deliveries and lookups mean one lookup per message.
  EXPECT_EQ(delivered, 53);
  EXPECT_EQ(adaptor.Shape().MessageLookups(), 53u);

  // Enable, disable and destroy arrive as the engine's own callbacks.
  adaptor.SetEnabled(false);
  // Enabled again before the destruction, so destroying it must first give another OnDisable and
  // then OnDestroy.
  adaptor.SetEnabled(true);
  Engine::Object::DestroyNow(&adaptor);
  EXPECT_EQ(Take(), (Lines{"OnDisable", "OnEnable", "OnDisable", "OnDestroy"}));
}

// Misses are remembered as well as hits: a hundred unanswered calls of one message cost a single
// lookup, and a second message adds just one more. A name outside the engine's table leaves the
// count unchanged.
TEST_F(MessagesTest, AMessageTheClassLacksCostsOneLookupInAll) {
  Engine::SceneObject& object = Engine::SceneObject::Create("Quiet");
  Adaptor& silent = Host<Adaptor>(object, "HotUpdateScripts.Silent");
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(silent.ReceiveMessage("OnGUI", {}));
  EXPECT_EQ(silent.Shape().MessageLookups(), 1u);
  // Optional, because no component here handles the message and that must not count as an error.
  for (int i = 0; i < 100; ++i)
    object.SendMessage("OnApplicationFocus", std::any(true), Engine::MessageReceiver::Optional);
  EXPECT_EQ(silent.Shape().MessageLookups(), 2u);
  EXPECT_FALSE(silent.ReceiveMessage("NotAMessage", {})) << "only the engine's messages are forwarded";
  EXPECT_EQ(silent.Shape().MessageLookups(), 2u);

  // Only the parameterless overload counts, and a lookup finds it once.
  Adaptor& overloaded = Host<Adaptor>(Engine::SceneObject::Create("Overloaded"), "HotUpdateScripts.Overloaded");
  // One line only: the overload without parameters ran, and ran once.
  EXPECT_EQ(Take(), Lines{"Awake()"});
  EXPECT_FALSE(overloaded.ReceiveMessage("OnGUI", {}));

  // Unbound, or once destroyed: nothing is looked up or called.
  Adaptor& unbound = Engine::SceneObject::Create("Unbound").AddComponent<Adaptor>();
  EXPECT_FALSE(unbound.ReceiveMessage("OnGUI", {}));
  EXPECT_EQ(unbound.Shape().MessageLookups(), 0u);
  Adaptor& all = Host<Adaptor>(Engine::SceneObject::Create("All"), "HotUpdateScripts.AllMessages");
  Engine::Object::DestroyNow(&all);
  // Drops the lines of waking and destruction, so the empty trace below speaks only for the
  // message sent after the end.
  Take();
  EXPECT_FALSE(all.ReceiveMessage("OnGUI", {}));
  EXPECT_EQ(Take(), Lines{});
}

// A wrong type and a missing argument both throw Engine::Exception, and neither leaves a line: the
// final trace holds only the later valid call.
TEST_F(MessagesTest, ArgumentsOfTheWrongKindAreACatchableError) {
  Engine::SceneObject& object = Engine::SceneObject::Create("Receiver");
  Adaptor& adaptor = Host<Adaptor>(object, "HotUpdateScripts.AllMessages");
  std::vector<std::any> text{std::string("yes")};
  EXPECT_THROW(adaptor.ReceiveMessage("OnApplicationFocus", text), Engine::Exception);
  EXPECT_THROW(adaptor.ReceiveMessage("OnAnimatorIK", {}), Engine::Exception) << "a missing argument";
  std::vector<std::any> number{int32_t{3}};
  EXPECT_TRUE(adaptor.ReceiveMessage("OnAnimatorIK", number)) << "the adaptor stays usable";
  EXPECT_EQ(Take(), Lines{"OnAnimatorIK 3"});
}

TEST_F(MessagesTest, RenderImageCopiesOnCamerasAndAnimatorMoveFallsBackToRootMotion) {
  // The fallbacks look for these components by registered name, so the local structs must be
  // registered under exactly these names.
  Engine::ComponentRegistry::Get().Register<Camera>("Camera");
  Engine::ComponentRegistry::Get().Register<Animator>("Animator");
  int copies = 0, rootMotions = 0;
  Core::HotAdaptorShape::SetRenderStandIns(
      {[&](const std::any&, const std::any&) { ++copies; }, [&](Engine::Component&) { ++rootMotions; }});

  Engine::SceneObject& camera = Engine::SceneObject::Create("Camera");
  camera.AddComponent<Camera>();
  camera.AddComponent<Animator>();
  Adaptor& unbound = camera.AddComponent<Adaptor>();
  std::vector<std::any> targets{std::any(), std::any()};
  EXPECT_TRUE(unbound.ReceiveMessage("OnRenderImage", targets)) << "the copy happens without a managed object";
  // Several adaptors share this camera object. ReceiveMessage is called on one adaptor directly,
  // so each call counts for that adaptor alone.
  Adaptor& silent = Host<Adaptor>(camera, "HotUpdateScripts.Silent");
  EXPECT_TRUE(silent.ReceiveMessage("OnRenderImage", targets));
  EXPECT_TRUE(silent.ReceiveMessage("OnAnimatorMove", {}));
  // One copy came from the unbound adaptor and one from the silent one; the single root motion
  // came from the silent one, whose class has no handler.
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(rootMotions, 1);

  Adaptor& all = Host<Adaptor>(camera, "HotUpdateScripts.AllMessages");
  EXPECT_TRUE(all.ReceiveMessage("OnAnimatorMove", {}));
  EXPECT_EQ(rootMotions, 1) << "the managed handler replaces the built-in root motion";
  // Drops the line of the managed handler along with those of waking.
  Take();

  Engine::SceneObject& plain = Engine::SceneObject::Create("Plain");
  Adaptor& away = Host<Adaptor>(plain, "HotUpdateScripts.Silent");
  // The same class as on the camera, but with neither component beside it: both messages go
  // unhandled.
  EXPECT_FALSE(away.ReceiveMessage("OnRenderImage", targets));
  EXPECT_FALSE(away.ReceiveMessage("OnAnimatorMove", {}));
  EXPECT_EQ(copies, 2) << "no camera, no copy";
  Core::HotAdaptorShape::SetRenderStandIns({});
}

}  // namespace
}  // namespace Kavra::Adaptors::Testing
