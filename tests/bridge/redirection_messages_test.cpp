// Messages by name reach the game's own components first, then the engine's delivery.

#include <gtest/gtest.h>

#include "bridge/redirection_support.h"

namespace KavraTest {
namespace {

constexpr const char* kReceiver = "HotUpdateScripts.Redirections.Receiver";

// The messages go through the fixture's managed Calls class, and what the receivers did is read
// back from the trace as "object.method(value)" items joined by "|".
class MessageRedirections : public RedirectionWorld {
 protected:
  // The parent is linked before the receiver is added. The receiver goes on through managed code,
  // since its class exists only in the domain.
  Engine::SceneObject& WithReceiver(const std::string& name, Engine::SceneObject* parent = nullptr) {
    Engine::SceneObject& object = Engine::SceneObject::Create(name);
    if (parent != nullptr) object.GetTransform().SetParent(&parent->GetTransform(), false);
    Call("Add", {Face(object), TypeObject(kReceiver)});
    return object;
  }
  // A spread of 0 reaches the target alone, 1 the target and then its ancestors, 2 the target and
  // then its descendants. withValue is passed apart from value because a null value alone could
  // not be told from no value.
  void Send(Engine::SceneObject& target, int spread, const char* method, Runtime::Arg value, bool withValue) {
    Call("Send", {Face(target), spread, method, value, withValue});
  }
};

TEST_F(MessageRedirections, WhichMethodsRunFollowsTheValueAndTheOverloadsTheClassHas) {
  Engine::SceneObject& target = WithReceiver("T");
  struct Row {
    const char* method;
    bool withValue;
    const char* expected;
  };
  // With the value 5, Hit runs the overload that takes a value first and then the plain one. A
  // plain method still runs when a value is sent, but one that needs a value is passed over
  // without it.
  for (const Row& row :
       {Row{"Hit", true, "T.Hit(5)|T.Hit()"}, Row{"Hit", false, "T.Hit()"}, Row{"OnlyValue", false, ""},
        Row{"OnlyPlain", true, "T.OnlyPlain()"}, Row{"Missing", true, ""}}) {
    Trace("Clear");
    Send(target, 0, row.method, 5, row.withValue);
    EXPECT_EQ(Traced(), row.expected) << row.method << (row.withValue ? " with a value" : " without");
  }
  Trace("Clear");
  Send(target, 0, "OnlyValue", domain->NewString("x"), true);
  EXPECT_EQ(Traced(), "T.OnlyValue(x)");
  // The count is 2 because two rows send Hit. Clearing the trace between rows leaves the log as it
  // was.
  EXPECT_EQ(
      world.Count("SendMessage方法被重定向了，会尝试调用热更+本地脚本的'Hit'方法，如果本地没对应，会报错，可忽略"), 2)
      << "every redirected send warns";
}

TEST_F(MessageRedirections, UpAndDownWalkTheHierarchyAndSkipObjectsThatAreThemselvesInactive) {
  Engine::SceneObject& root = WithReceiver("Root");
  Engine::SceneObject& left = WithReceiver("Left", &root);
  Engine::SceneObject& right = WithReceiver("Right", &root);
  Engine::SceneObject& leaf = WithReceiver("Leaf", &left);
  right.SetActive(false);

  // Each parent comes before its children.
  Send(root, 2, "Hit", nullptr, false);
  EXPECT_EQ(Traced(), "Root.Hit()|Left.Hit()|Leaf.Hit()") << "Right is inactive";
  EXPECT_EQ(world.Count("SendMessageDown方法被重定向了"), 1);
  Trace("Clear");
  Send(leaf, 1, "Hit", nullptr, false);
  EXPECT_EQ(Traced(), "Leaf.Hit()|Left.Hit()|Root.Hit()");
  Trace("Clear");
  Send(root, 1, "Hit", nullptr, false);
  EXPECT_EQ(Traced(), "Root.Hit()") << "from a root only the root";
  Trace("Clear");
  Call("SendFromComponent", {Face(leaf.GetTransform()), "Hit", 2});
  EXPECT_EQ(Traced(), "Leaf.Hit(2)|Leaf.Hit()") << "a component sends to its scene object";
}

TEST_F(MessageRedirections, AThrowingAncestorIsLoggedAndTheWalkGoesOnWhileTheTargetsFailureReachesTheCaller) {
  Engine::SceneObject& root = WithReceiver("Root");
  Engine::SceneObject& middle = WithReceiver("Middle", &root);
  // Leaf has no receiver, so both failures below come from ancestors and none from the target.
  Engine::SceneObject& leaf = Engine::SceneObject::Create("Leaf");
  leaf.GetTransform().SetParent(&middle.GetTransform(), false);
  Call("Add", {Face(root), TypeObject("HotUpdateScripts.Redirections.Counter")});

  Send(leaf, 1, "Boom", nullptr, false);
  EXPECT_EQ(world.Count("boom on Middle"), 1);
  EXPECT_EQ(world.Count("boom on Root"), 1) << "the walk went on past the failing ancestor";
  try {
    // Middle failed as an ancestor above without any exception leaving Send; as the target, the
    // same failure must come out.
    Send(middle, 0, "Boom", nullptr, false);
    ADD_FAILURE() << "the target's failure did not reach the caller";
  } catch (const Runtime::ManagedException& e) {
    EXPECT_EQ(e.Message(), "boom on Middle");
  }
}

TEST_F(MessageRedirections, AReceiverThatIsGoneSendsAndLogsNothing) {
  Engine::SceneObject& target = WithReceiver("Gone");
  // The strong handle is taken while the object still lives, so the managed face outlasts the
  // native object and the call gets a face with nothing behind it.
  Runtime::GcHandle face = Runtime::GcHandle::Strong(Face(target));
  Engine::Object::DestroyNow(&target);
  // Counted after the destruction, so only lines from the send itself can differ. Even the usual
  // redirection warning must be missing.
  size_t lines = world.Log().Entries().size();
  Call("Send", {face, 0, "Hit", nullptr, false});
  EXPECT_EQ(world.Log().Entries().size(), lines);
  EXPECT_EQ(Traced(), "");
}

}  // namespace
}  // namespace KavraTest
