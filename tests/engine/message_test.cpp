/*
 * Tests delivery of messages by method name to components, and the timed invokes built on the same
 * ReceiveMessage hook. A component returns true from it when it handled the call, and the sender
 * uses that to decide whether a receiver was found. Messages go to one object, up through its
 * parents or down through its children, and run at once. Invokes wait for game time and are
 * delivered while frames are stepped, so those tests read the recorded calls after Step.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/game_time.h"
#include "engine_fixture.h"

namespace Engine::Testing {
namespace {

using MessageTest = EngineTest;

// Answers to "Ping" (no argument) and "Add" (one int); records what it got as "<tag>.<method>[:arg]".
class Listener : public Component {
 public:
  explicit Listener(std::string tag = "l") : tag(std::move(tag)) {}
  std::string tag;
  int total = 0;

  // Name and argument count must both match; "Ping" with an argument counts as unhandled.
  bool ReceiveMessage(std::string_view method, MessageArgs args) override {
    if (method == "Ping" && args.empty()) {
      Events().push_back(tag + ".Ping");
      return true;
    }
    if (method == "Add" && args.size() == 1) {
      // any_cast needs exactly an int here and throws std::bad_any_cast for another type, even for
      // a long.
      total += std::any_cast<int>(args[0]);
      Events().push_back(tag + ".Add:" + std::to_string(std::any_cast<int>(args[0])));
      return true;
    }
    return false;
  }
};

// Builds root with the children mid and off, and leaf below mid. The references are bound in the
// order of declaration, so the four objects exist before the constructor body links them.
struct Tree {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& mid = SceneObject::Create("mid");
  SceneObject& leaf = SceneObject::Create("leaf");
  SceneObject& off = SceneObject::Create("off");
  Tree() {
    mid.GetTransform().SetParent(&root.GetTransform());
    leaf.GetTransform().SetParent(&mid.GetTransform());
    off.GetTransform().SetParent(&root.GetTransform());
    root.AddComponent<Listener>("root");
    mid.AddComponent<Listener>("mid");
    mid.AddComponent<Listener>("mid2").SetEnabled(false);
    leaf.AddComponent<Listener>("leaf");
    off.AddComponent<Listener>("off");
    // Switched off last, after its listener was added, so the listener exists and its silence
    // comes from the inactive object.
    off.SetActive(false);
  }
};

TEST_F(MessageTest, SendToAnObjectUpAndDownWithZeroOrOneArgument) {
  Tree t;
  EXPECT_TRUE(t.mid.SendMessage("Ping"));
  EXPECT_EQ(Events(), (std::vector<std::string>{"mid.Ping", "mid2.Ping"})) << "disabled components receive too";

  Events().clear();
  // Starts at the object itself and then climbs, reaching both components of mid before root.
  EXPECT_TRUE(t.leaf.SendMessageUp("Add", 2));
  EXPECT_EQ(Events(), (std::vector<std::string>{"leaf.Add:2", "mid.Add:2", "mid2.Add:2", "root.Add:2"}));

  Events().clear();
  EXPECT_TRUE(t.root.SendMessageDown("Ping"));
  EXPECT_EQ(Events(), (std::vector<std::string>{"root.Ping", "mid.Ping", "mid2.Ping", "leaf.Ping"}))
      << "pre-order, inactive objects left out";

  Events().clear();
  EXPECT_FALSE(t.off.SendMessage("Ping", MessageReceiver::Optional));
  EXPECT_TRUE(Events().empty()) << "an inactive object gets no messages";

  // A component forwards to its object.
  Events().clear();
  t.leaf.GetComponent<Listener>()->SendMessage("Add", 5);
  EXPECT_EQ(Events(), (std::vector<std::string>{"leaf.Add:5"}));
  EXPECT_EQ(CountLogged(LogType::Error), 0u);
}

TEST_F(MessageTest, RequireReceiverLogsWhenNobodyHandlesIt) {
  Tree t;
  // Without the Optional argument, a message that nobody handles is logged as well as answered
  // with false.
  EXPECT_FALSE(t.leaf.SendMessage("Missing"));
  EXPECT_TRUE(Logged("SendMessage Missing has no receiver!"));
  log->Clear();
  EXPECT_FALSE(t.leaf.SendMessage("Missing", MessageReceiver::Optional));
  EXPECT_EQ(CountLogged(LogType::Error), 0u);
}

TEST_F(MessageTest, AThrowingHandlerIsLoggedAndTheRestStillReceive) {
  class Failing : public Component {
   public:
    bool ReceiveMessage(std::string_view method, MessageArgs) override {
      if (method == "Ping") throw std::runtime_error("handler failed");
      return false;
    }
  };
  SceneObject& o = SceneObject::Create("o");
  o.AddComponent<Failing>();
  // Added after the failing component, so it is reached only if delivery continues past the
  // exception.
  o.AddComponent<Listener>("after");
  EXPECT_TRUE(o.SendMessage("Ping"));
  EXPECT_EQ(Events(), (std::vector<std::string>{"after.Ping"}));
  EXPECT_TRUE(Logged("handler failed"));
}

TEST_F(MessageTest, HandlersMayDestroyOtherReceivers) {
  class Destroyer : public Component {
   public:
    Component* victim = nullptr;
    bool ReceiveMessage(std::string_view method, MessageArgs) override {
      if (method != "Ping") return false;
      // The victim is the next component on the same object, so it is destroyed while the delivery
      // that would reach it is under way, and must then be skipped.
      Object::DestroyNow(victim);
      return true;
    }
  };
  SceneObject& o = SceneObject::Create("o");
  auto& destroyer = o.AddComponent<Destroyer>();
  destroyer.victim = &o.AddComponent<Listener>("victim");
  o.SendMessage("Ping");
  EXPECT_TRUE(Events().empty());
}

// --- Invokes -------------------------------------------------------------------------------------------

class Invoked : public Component {
 public:
  std::vector<std::pair<std::string, float>> calls;  // method, game time
  bool ReceiveMessage(std::string_view method, MessageArgs) override {
    // Refusing other names lets a test invoke a method without a receiver and look for the report.
    if (method != "Fire" && method != "Tick") return false;
    calls.emplace_back(std::string(method), Time::GameTime());
    return true;
  }
};

TEST_F(MessageTest, InvokeRunsOnceAfterTheDelayNeverInTheSameFrame) {
  auto& c = SceneObject::Create("o").AddComponent<Invoked>();
  c.Invoke("Fire", 0.1f);
  c.Invoke("Fire", 0);
  // Still pending right after the calls, which shows that even a zero delay does not run inside
  // Invoke.
  EXPECT_TRUE(c.IsInvoking("Fire"));
  Step(0.05f);
  // This first call is the zero-delay one, at game time 0.05. The other is due at 0.1, which the
  // second frame reaches.
  ASSERT_EQ(c.calls.size(), 1u) << "a zero delay runs in the next frame";
  Step(0.05f);
  ASSERT_EQ(c.calls.size(), 2u);
  EXPECT_NEAR(c.calls[1].second, 0.1f, 1e-6);
  EXPECT_FALSE(c.IsInvoking());
  Step(0.05f);
  EXPECT_EQ(c.calls.size(), 2u);
}

TEST_F(MessageTest, InvokeRepeatingUntilCancelled) {
  auto& c = SceneObject::Create("o").AddComponent<Invoked>();
  c.InvokeRepeating("Tick", 0.1f, 0.2f);
  c.InvokeRepeating("Fire", 0, 0.1f);
  for (int i = 0; i < 10; ++i) Step(0.1f);  // game time 1.0
  int ticks = 0;
  for (const auto& call : c.calls) ticks += call.first == "Tick";
  EXPECT_EQ(ticks, 5);  // 0.1 0.3 0.5 0.7 0.9
  // Cancelling by name leaves the other repeating call in place; the form without a name further
  // down clears the rest.
  c.CancelInvoke("Tick");
  EXPECT_FALSE(c.IsInvoking("Tick"));
  EXPECT_TRUE(c.IsInvoking("Fire"));
  c.calls.clear();
  Step(0.1f);
  ASSERT_EQ(c.calls.size(), 1u);
  EXPECT_EQ(c.calls[0].first, "Fire");
  c.CancelInvoke();
  EXPECT_FALSE(c.IsInvoking());

  // Scaled time: at time scale 0 nothing is due.
  Time::SetTimeScale(0);
  c.InvokeRepeating("Fire", 0.1f, 0.1f);
  c.calls.clear();
  // Ten frames pass, but at scale 0 game time stands still and the call due 0.1 later never comes
  // up.
  FrameLoop::Get().Run(10, 0.1f);
  EXPECT_TRUE(c.calls.empty());
}

TEST_F(MessageTest, InvokeFailuresAreReportedAndDestroyCancels) {
  auto& c = SceneObject::Create("o").AddComponent<Invoked>();
  // A repeat interval of zero is refused: it is logged and nothing is scheduled.
  c.InvokeRepeating("Fire", 0, 0);
  EXPECT_TRUE(Logged("interval must be at least"));
  EXPECT_FALSE(c.IsInvoking());
  // Scheduling an unknown method is accepted; the failure shows up when the call falls due in the
  // next frame.
  c.Invoke("Nothing", 0);
  Step();
  EXPECT_TRUE(Logged("Invoke of 'Nothing' on 'o ("));
  c.InvokeRepeating("Fire", 0, 0.02f);
  c.SetEnabled(false);
  Step();
  EXPECT_EQ(c.calls.size(), 1u) << "a disabled component is still invoked";
  // Destroying the owner must also drop the repeating call from the frame loop's list. The Step
  // that follows runs a frame after that, when a leftover entry would point to a destroyed
  // component.
  Object::DestroyNow(&c.Owner());
  EXPECT_EQ(FrameLoop::Get().Invokes().Count(), 0u);
  Step();
}

}  // namespace
}  // namespace Engine::Testing
